/*
 * Two whole-image operations on raw pixel rows: ConvertToGrey fills in a mosaic in place and
 * relabels it grey, and Bin2 writes a half-size copy of a source.
 */
#include "core/analysis/filters/GreyBin.h"

bool ConvertToGrey(CZRimage& image) {
    if (image.colourSet != ColourSet::Bayer || !image.data) return false;
    const int w = image.width, h = image.height;
    if (w >= 2 && h >= 1) {
        uint8_t* p = image.row(0);
        int x = 0;
        for (; x < w - 2; x += 2) p[x + 1] = uint8_t((p[x] + p[x + 2]) / 2);
        // After the loop x is the first even position at or past w - 2, and a last odd pixel there
        // has no right neighbour, so it copies its left one; w = 6 gives p[5] = p[4].
        if (x + 1 < w) p[x + 1] = p[x];
    }
    if (w >= 2 && h >= 2) {
        uint8_t* p = image.row(h - 1);
        p[0] = p[1];
        for (int x = 1; x < w - 2; x += 2) p[x + 1] = uint8_t((p[x] + p[x + 2]) / 2);
    }
    auto fourMean = [&](int x, int y) {
        return uint8_t(
            (image.row(y - 1)[x] + image.row(y + 1)[x] + image.row(y)[x - 1] + image.row(y)[x + 1]) / 4);
    };
    // This loop can work in place because each pixel it fills has x + y odd and reads only
    // neighbours with x + y even, which it never writes.
    for (int y = 1; y < h - 2; y += 2) {
        uint8_t* odd = image.row(y);
        if (w >= 2) odd[0] = uint8_t((image.row(y - 1)[0] + image.row(y + 1)[0] + odd[1]) / 3);
        for (int x = 2; x <= w - 2; x += 2) odd[x] = fourMean(x, y);
        uint8_t* even = image.row(y + 1);
        for (int x = 1; x < w - 2; x += 2) even[x] = fourMean(x, y + 1);
    }
    image.setColourSet(ColourSet::Grey);
    return true;
}

bool Bin2(CZRimage& image, const CZRimage& source) {
    if (!source.data) return false;
    // Shared pixels are binned from a separate copy, so resizing and writing the output cannot
    // disturb rows still to be read.
    if (&image == &source || image.data == source.data) {
        CZRimage copy;
        return copy.copyFrom(source) && Bin2(image, copy);
    }
    const int w = source.width / 2, h = source.height / 2, bpp = source.bytesPerPixel;
    if (!image.resizedata(w, h, bpp)) return false;
    image.frameNumber = source.frameNumber;
    image.fieldMode = source.fieldMode;
    image.colourSet = source.colourSet == ColourSet::Bayer ? ColourSet::Grey : source.colourSet;
    image.palette = source.palette;
    image.xOrigin = source.xOrigin / 2;
    image.yOrigin = source.yOrigin / 2;
    for (int y = 0; y < h; ++y) {
        const uint8_t* upper = source.row(2 * y);
        const uint8_t* lower = source.row(2 * y + 1);
        uint8_t* out = image.row(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c) {
                int i = 2 * x * bpp + c;
                // Only column 2x of each row pair is read: 10 and 13 give (23 * 2) / 4 = 11. An
                // odd last row or column is dropped.
                out[x * bpp + c] = uint8_t(((upper[i] + lower[i]) * 2) / 4);
            }
    }
    return true;
}
