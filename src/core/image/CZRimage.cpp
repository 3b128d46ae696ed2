/*
 * Owning images hold a calloc buffer in buffer_, and data and dataLimit_ bound the bytes any view
 * of it may touch. Geometry changes pass through resizedata and setGeometry, which drop the cached
 * bitmap header. A copy that may read from a buffer it is about to replace first copies the source
 * into a temporary image. copyFrom clones, copyPixels converts into the existing geometry, copyROI
 * writes a rectangle at the same frame place, copyRectFrom makes a new image of a rectangle, and
 * extractfrom takes a field.
 */
#include "core/image/CZRimage.h"

#include "core/image/CZRchildimage.h"
#include "core/image/Demosaic.h"
#include "core/image/RowDriver.h"
#include "core/shell/Log.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

void CZRimage::FreeDeleter::operator()(uint8_t* p) const {
    std::free(p);
}

CZRimage::CZRimage() = default;

CZRimage::CZRimage(int width, int height, int frameNumber, int fieldMode, int colourSet) {
    this->frameNumber = frameNumber;
    this->fieldMode = fieldMode;
    this->colourSet = colourSet;
    bytesPerPixel = colourSet == ColourSet::Colour ? 3 : 1;
    // height counts frame lines: a field image of 480 lines stores 240 rows. If resizedata fails,
    // the image stays empty.
    resizedata(width, isField() ? height / 2 : height, bytesPerPixel);
}

CZRimage::~CZRimage() = default;

// Changes only the labels, never the buffer; callers keep stride times height inside it.
void CZRimage::setGeometry(int w, int h, int bpp, int s) {
    width = w;
    height = h;
    bytesPerPixel = bpp;
    rowBytes = w * bpp;
    stride = s;
    dropDib();
}

bool CZRimage::resizedata(int w, int h, int bpp) {
    // The byte size must fit the signed 32-bit stride and offsets the format uses.
    long long newStride = (static_cast<long long>(w) + 3) / 4 * 4 * bpp;
    long long total = newStride * h;
    if (w < 0 || h < 0 || (bpp != 1 && bpp != 3) || total > INT_MAX) {
        logPrintf("image::resize failed!\n");
        return false;
    }
    // An owned buffer of the same padded size is kept with its bytes as they lie. Any other size,
    // or a view, gets a fresh zero-filled buffer.
    if (size_t(total) != bufferSize_ || !ownsData_) {
        uint8_t* fresh = nullptr;
        if (total > 0) {
            fresh = static_cast<uint8_t*>(std::calloc(size_t(total), 1));
            if (!fresh) {
                logPrintf("image::resize failed!\n");
                return false;
            }
        }
        buffer_.reset(fresh);
        bufferSize_ = size_t(total);
        ownsData_ = true;
        data = fresh;
        dataLimit_ = fresh ? fresh + total : nullptr;
    }
    setGeometry(w, h, bpp, int(newStride));
    return true;
}

// Frame rows are halved for a field image: 481 gives 240.
bool CZRimage::resize(int w, int frameRows) {
    return resizedata(w, isField() ? frameRows / 2 : frameRows, bytesPerPixel);
}

bool CZRimage::setColourSet(int newSet) {
    if (newSet == colourSet) return true;
    if (newSet < ColourSet::Grey || newSet > ColourSet::Bayer) return false;
    logPrintf("%s colourset %i->%i\n", name, colourSet, newSet);
    int oldSet = colourSet, oldBpp = bytesPerPixel;
    colourSet = newSet;
    // Grey and Bayer share one byte per pixel, so switching between them keeps the buffer and its
    // bytes. To or from colour the size changes and the pixels come back zeroed. A failed resize
    // restores the old set.
    bytesPerPixel = newSet == ColourSet::Colour ? 3 : 1;
    if (resizedata(width, height, bytesPerPixel)) return true;
    colourSet = oldSet;
    bytesPerPixel = oldBpp;
    return false;
}

void CZRimage::setYOrigin(int y) {
    // Converts a frame line to a stored row, rounding down: -3 gives -2.
    yOrigin = isField() ? halveFloor(y) : y;
}

bool CZRimage::adopt(CZRimage& loaded) {
    // A view on either side cannot hand over or take a buffer, so the pixels are copied instead.
    if (!ownsData_ || !loaded.ownsData_) {
        if (!copyFrom(loaded)) return false;
        frameNumber = loaded.frameNumber;
        return true;
    }
    buffer_ = std::move(loaded.buffer_);
    bufferSize_ = std::exchange(loaded.bufferSize_, 0);
    data = std::exchange(loaded.data, nullptr);
    dataLimit_ = std::exchange(loaded.dataLimit_, nullptr);
    setGeometry(loaded.width, loaded.height, loaded.bytesPerPixel, loaded.stride);
    // loaded is left empty without a buffer; palette and blackZero stay this image's own.
    loaded.setGeometry(0, 0, 1, 0);
    frameNumber = loaded.frameNumber;
    fieldMode = loaded.fieldMode;
    xOrigin = loaded.xOrigin;
    yOrigin = loaded.yOrigin;
    colourSet = loaded.colourSet;
    return true;
}

bool CZRimage::sharesPixelsWith(const CZRimage& other) const {
    if (!data || !other.data) return false;
    const uint8_t* end = dataLimit_ ? dataLimit_ : data;
    const uint8_t* otherEnd = other.dataLimit_ ? other.dataLimit_ : other.data;
    return data < otherEnd && other.data < end;
}

bool CZRimage::copyFrom(const CZRimage& source) {
    if (&source == this) return true;
    if (sharesPixelsWith(source)) {
        // Resizing may free the buffer the source looks into: read it first.
        CZRimage copy;
        if (!copy.copyFrom(source) || !copyFrom(copy)) return false;
        name[1] = source.name[0];
        return true;
    }
    if (!resizedata(source.width, source.height, source.bytesPerPixel)) return false;
    frameNumber = source.frameNumber;
    fieldMode = source.fieldMode;
    xOrigin = source.xOrigin;
    yOrigin = source.yOrigin;
    colourSet = source.colourSet;
    palette = source.palette;
    blackZero = source.blackZero;
    name[1] = source.name[0];
    if (!data || !source.data || width == 0 || height == 0) return true;
    // One copy covers every row's padding but stops after the last row's bytes, so it never passes
    // a view's dataLimit_.
    if (stride == source.stride)
        std::memcpy(data, source.data, size_t(stride) * (height - 1) + size_t(rowBytes));
    else
        forEachRowPair(*this, source, [n = rowBytes](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, n); });
    return true;
}

bool CZRimage::copyPixels(const CZRimage& source) {
    if (&source == this || !data || !source.data) return true;
    int w = std::min(width, source.width);
    // The geometry stays as it is; each row copies at most the narrower width.
    if (colourSet == source.colourSet) {
        size_t n = size_t(w) * bytesPerPixel;
        forEachRowPair(*this, source, [n](uint8_t* d, const uint8_t* s) { std::memmove(d, s, n); });
    } else if (colourSet == ColourSet::Colour && source.colourSet == ColourSet::Grey) {
        forEachRowPair(*this, source, [w](uint8_t* d, const uint8_t* s) {
            for (int x = 0; x < w; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
        });
    } else if (colourSet == ColourSet::Colour && source.colourSet == ColourSet::Bayer &&
               width == source.width && height == source.height) {
        demosaic(source.data, source.stride, width, height, data, stride);
    } else {
        // Any other pair repeats the first byte of each source pixel into every destination byte:
        // colour to grey keeps blue, and grey to Bayer copies it. A Bayer source of another size
        // also lands here.
        int step = source.bytesPerPixel;
        int size = bytesPerPixel;
        forEachRowPair(*this, source, [w, step, size](uint8_t* d, const uint8_t* s) {
            for (int x = 0; x < w; ++x) std::memset(d + x * size, s[x * step], size_t(size));
        });
    }
    return true;
}

bool CZRimage::copyROI(const CZRimage& source, const ImageRect& rect) {
    // An empty rectangle copies the whole image, geometry included.
    if (rect.normalized().isEmpty()) return copyFrom(source);
    if (fieldMode != source.fieldMode || colourSet != source.colourSet) {
        logPrintf("copyROI failed. different interlace or colour!\n");
        return false;
    }
    if (&source == this || !data || !source.data) return true;
    ImageRect inSource = rect;
    source.clipRect(inSource);
    // The same frame place in this image: both images store rows alike.
    ImageRect here{inSource.left + source.xOrigin - xOrigin, inSource.top + source.yOrigin - yOrigin,
                   inSource.right + source.xOrigin - xOrigin, inSource.bottom + source.yOrigin - yOrigin};
    ImageRect overlap = here.intersected({0, 0, width, height});
    if (overlap.isEmpty()) return true;
    // Offsets from this image's stored rows to the source's. Example: source origin 0, this origin
    // 10 and clipped left 20 give a here-left of 10, read back from source column 20.
    int dx = xOrigin - source.xOrigin, dy = yOrigin - source.yOrigin;
    size_t n = size_t(overlap.width()) * bytesPerPixel;
    for (int y = overlap.top; y < overlap.bottom; ++y)
        std::memcpy(row(y) + overlap.left * bytesPerPixel,
                    source.row(y + dy) + (overlap.left + dx) * bytesPerPixel, n);
    return true;
}

bool CZRimage::copyRectFrom(const CZRimage& source, int left, int top, int right, int bottom) {
    ImageRect rect{left, top, right, bottom};
    if (rect.normalized().isEmpty()) return copyFrom(source);
    if (&source == this || sharesPixelsWith(source)) {
        CZRimage copy;
        if (!copy.copyFrom(source) || !copyRectFrom(copy, left, top, right, bottom)) return false;
        name[1] = source.name[0];
        return true;
    }
    source.clipRect(rect);
    if (!resizedata(rect.width(), rect.height(), source.bytesPerPixel)) return false;
    frameNumber = source.frameNumber;
    fieldMode = source.fieldMode;
    colourSet = source.colourSet;
    palette = source.palette;
    // The result is exactly the clipped rectangle, placed at origin 0; blackZero is not taken
    // over.
    xOrigin = yOrigin = 0;
    name[1] = source.name[0];
    for (int y = 0; y < height; ++y)
        std::memcpy(row(y), source.row(rect.top + y) + rect.left * bytesPerPixel, size_t(rowBytes));
    return true;
}

bool CZRimage::extractfrom(const CZRimage* source, int field, RowCopy copyRow) {
    // A null source is a no-op that reports success.
    if (!source) return true;
    if (source->colourSet != colourSet) {
        logPrintf("CZRimage::extractfrom() colour missmatch! %i<-%i\n", colourSet, source->colourSet);
        return false;
    }
    if (source == this || sharesPixelsWith(*source)) {
        CZRimage copy;
        return copy.copyFrom(*source) && extractfrom(&copy, field, copyRow);
    }
    // Only a full frame yields a field; any other source is copied whole and still labelled with
    // field. A 481-line frame gives 240 rows, with the second field starting at row 1.
    bool takeField = source->fieldMode == FieldMode::Frame &&
                     (field == FieldMode::FirstField || field == FieldMode::SecondField);
    int rows = takeField ? source->height / 2 : source->height;
    if (!resizedata(source->width, rows, source->bytesPerPixel)) return false;
    frameNumber = source->frameNumber;
    fieldMode = field;
    xOrigin = yOrigin = 0;
    int first = takeField && field == FieldMode::SecondField ? 1 : 0;
    int step = takeField ? 2 : 1;
    const RowCopy copy =
        copyRow ? copyRow : [](void* to, const void* from, size_t n) { return std::memcpy(to, from, n); };
    if (step == 1 && stride == rowBytes && source->stride == rowBytes && rows > 0) {
        copy(row(0), source->row(first), size_t(rowBytes) * size_t(rows)); // rows without padding: one copy
        return true;
    }
    for (int y = 0; y < rows; ++y) copy(row(y), source->row(first + y * step), size_t(rowBytes));
    return true;
}

std::unique_ptr<CZRchildimage> CZRimage::childOf(int left, int top, int right, int bottom) const {
    auto child = std::make_unique<CZRchildimage>();
    ImageRect rect{left, top, right, bottom};
    // The rectangle is clipped in frame coordinates here, and usedataof then takes it in stored
    // ones. The child views this image's buffer.
    clipRect(rect);
    child->usedataof(this, rect);
    return child;
}

uint8_t CZRimage::getPixel(int x, int y) const {
    // Rows are halved for field images even here, and only the first byte of a colour pixel is
    // returned.
    int r = isField() ? halveFloor(y) : y;
    if (!data || x < 0 || x >= width || r < 0 || r >= height) return 0;
    return row(r)[x * bytesPerPixel];
}

int CZRimage::pixelAt(int x, int y) const {
    int c = x - xOrigin;
    int r = (isField() ? halveFloor(y) : y) - yOrigin;
    if (!data || c < 0 || c >= width || r < 0 || r >= height) return -1;
    return row(r)[c * bytesPerPixel];
}

void CZRimage::setPixel(int x, int y, uint8_t value) {
    int c = x - xOrigin;
    int r = (isField() ? halveFloor(y) : y) - yOrigin;
    if (!data || c < 0 || c >= width || r < 0 || r >= height) return;
    row(r)[c * bytesPerPixel] = value;
}

void CZRimage::clipRect(ImageRect& rect) const {
    rect = rect.normalized();
    if (rect.isEmpty()) {
        rect = {0, 0, width, height};
        return;
    }
    if (isField()) {
        rect.top = halveFloor(rect.top);
        rect.bottom = halveFloor(rect.bottom);
    }
    rect = ImageRect{rect.left - xOrigin, rect.top - yOrigin, rect.right - xOrigin, rect.bottom - yOrigin}
               .intersected({0, 0, width, height});
}
