/*
 * Replaces the interior of a clipped rectangle with values blended from its four border lines, one
 * channel at a time.
 */
#include "core/analysis/document/DustMask.h"

void fillFromBorder(CZRimage& image, ImageRect rect) {
    if (!image.data || rect.isEmpty()) return;
    image.clipRect(rect);
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const int w = r - l, h = b - t;
    if (w < 3 || h < 3) return;
    const int bpp = image.bytesPerPixel;
    auto at = [&](int x, int y, int c) -> uint8_t& { return image.row(y)[x * bpp + c]; };
    for (int y = t + 1; y < b - 1; ++y) {
        // fy runs from 1/h to (h-2)/h. Example: h = 10 and y = t + 5 give fy = 0.5, which weights
        // the bottom and top rows equally.
        const double fy = double(y - t) / h;
        for (int x = l + 1; x < r - 1; ++x) {
            const double fx = double(x - l) / w;
            for (int c = 0; c < bpp; ++c) {
                const double v = 0.5 * (at(x, b - 1, c) * fy + at(x, t, c) * (1 - fy) + at(r - 1, y, c) * fx +
                                        at(l, y, c) * (1 - fx));
                at(x, y, c) = uint8_t(v);
            }
        }
    }
}
