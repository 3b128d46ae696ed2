/*
 * Pixel loops between two 8-bit images that change the first image in place, byte by byte,
 * treating every channel alike. subtractPicture clips its rectangle to both images and does
 * nothing when the pixel sizes differ. subtractTrace covers only the rows and row bytes the two
 * share. squareDifference lines the frames up by the difference of their origins and zeroes what
 * the other frame does not cover.
 */
#include "core/dynamic/FrameOps.h"

#include <algorithm>
#include <cstring>

void subtractPicture(CZRimage& frame, const CZRimage& picture, const ImageRect& rect) {
    ImageRect r = rect;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min({r.right, frame.width, picture.width});
    r.bottom = std::min({r.bottom, frame.height, picture.height});
    const int bpp = frame.bytesPerPixel;
    if (picture.bytesPerPixel != bpp) return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* d = frame.row(y) + size_t(r.left) * bpp;
        const uint8_t* s = picture.row(y) + size_t(r.left) * bpp;
        // The bytes promote to int, so 30 - 50 gives -20, which is stored as 0.
        for (int i = 0, n = (r.right - r.left) * bpp; i < n; ++i) d[i] = uint8_t(std::max(0, d[i] - s[i]));
    }
}

void subtractTrace(CZRimage& frame, const CZRimage& next) {
    const int rows = std::min(frame.height, next.height);
    const int bytes = std::min(frame.rowBytes, next.rowBytes);
    for (int y = 0; y < rows; ++y) {
        uint8_t* d = frame.row(y);
        const uint8_t* s = next.row(y);
        // E.g. 100 - 40 + 128 = 188, while 10 - 200 + 128 = -62 is stored as 0.
        for (int i = 0; i < bytes; ++i) d[i] = uint8_t(std::clamp(d[i] - s[i] + 128, 0, 255));
    }
}

void squareDifference(CZRimage& frame, const CZRimage& other) {
    // Stored pixel (x, y) of `frame` lies over stored pixel (x + dx, y + dy) of `other`.
    const int dx = frame.xOrigin - other.xOrigin;
    const int dy = frame.yOrigin - other.yOrigin;
    const int bpp = frame.bytesPerPixel;
    // Columns x0 to x1 are where the other frame reaches. With dx = 3 and both frames 100 wide, x0
    // = 0 and x1 = 97, and column x reads the other frame's column x + 3.
    const int x0 = std::clamp(-dx, 0, frame.width), x1 = std::clamp(other.width - dx, x0, frame.width);
    for (int y = 0; y < frame.height; ++y) {
        uint8_t* d = frame.row(y);
        const int oy = y + dy;
        // Rows the other frame does not reach, and every row when the pixel sizes differ, become
        // all zero.
        if (oy < 0 || oy >= other.height || other.bytesPerPixel != bpp) {
            std::memset(d, 0, size_t(frame.rowBytes));
            continue;
        }
        const uint8_t* s = other.row(oy);
        const int shift = dx * bpp;
        std::memset(d, 0, size_t(x0) * bpp);
        for (int i = x0 * bpp; i < x1 * bpp; ++i) {
            const int diff = d[i] - s[i + shift];
            // A difference of 10 gives 100; any difference of 16 or more saturates at 255.
            d[i] = uint8_t(std::min(diff * diff, 255));
        }
        std::memset(d + size_t(x1) * bpp, 0, size_t(frame.width - x1) * bpp);
    }
}
