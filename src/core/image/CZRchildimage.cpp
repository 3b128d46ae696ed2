/*
 * A child takes its source's stride, data and dataLimit_, so every bound it checks is the viewed
 * buffer's. name[0] 'c' marks a child, and name[1] records the source's first name character.
 */
#include "core/image/CZRchildimage.h"

#include "core/shell/Log.h"

CZRchildimage::CZRchildimage() {
    name[0] = 'c';
    // With no ownership, adopt copies pixels into this view instead of taking a buffer.
    ownsData_ = false;
}

CZRchildimage::~CZRchildimage() {
    // The buffer belongs to the viewed image.
    (void)buffer_.release();
}

bool CZRchildimage::resizedata(int w, int h, int bpp) {
    // Rows must stay inside the viewed buffer: the stride is the parent's.
    bool fits = w >= 0 && h >= 0 && (bpp == 1 || bpp == 3) && static_cast<long long>(w) * bpp <= stride;
    // The last row's end must stay within dataLimit_. Example: stride 640, h 10, w 100 and bpp 1
    // need data + 9*640 + 100 inside the limit.
    if (fits && h > 0 && w > 0)
        fits = data &&
               data + static_cast<long long>(h - 1) * stride + static_cast<long long>(w) * bpp <= dataLimit_;
    if (!fits) {
        logPrintf("fail CZRchildimage::resizedata! from %i,%i,%i to %i,%i,%i\n", width, height, bytesPerPixel,
                  w, h, bpp);
        return false;
    }
    width = w;
    height = h;
    bytesPerPixel = bpp;
    rowBytes = w * bpp;
    dropDib();
    return true;
}

void CZRchildimage::usedataof(const CZRimage* source) {
    if (!source) {
        logPrintf("usedataof(NULL)!\n");
        return;
    }
    usedataof(source, {0, 0, source->width, source->height});
}

void CZRchildimage::usedataof(const CZRimage* source, const ImageRect& rect) {
    if (!source) {
        logPrintf("usedataof(NULL)!\n");
        return;
    }
    ImageRect r = rect.normalized().intersected({0, 0, source->width, source->height});
    frameNumber = source->frameNumber;
    fieldMode = source->fieldMode;
    colourSet = source->colourSet;
    palette = source->palette;
    blackZero = source->blackZero;
    // Origins add the rectangle's offset, so frame coordinates keep meaning the same place: source
    // xOrigin 5 and left 10 give 15.
    xOrigin = source->xOrigin + r.left;
    yOrigin = source->yOrigin + r.top;
    name[1] = source->name[0];
    bytesPerPixel = source->bytesPerPixel;
    stride = source->stride;
    dataLimit_ = source->dataLimit_;
    data = source->data ? const_cast<uint8_t*>(source->row(r.top)) + r.left * bytesPerPixel : nullptr;
    width = r.width();
    height = r.height();
    rowBytes = width * bytesPerPixel;
    dropDib();
}
