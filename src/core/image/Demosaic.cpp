#include "core/image/Demosaic.h"

#include <cstddef>

namespace {
// One pair of output rows: row y (blue and green sites) and row y + 1 (green
// and red sites), from mosaic rows y - 1 .. y + 2.
void demosaicRowPair(const uint8_t* __restrict up, const uint8_t* __restrict r0, const uint8_t* __restrict r1,
                     const uint8_t* __restrict down, uint8_t* __restrict out0, uint8_t* __restrict out1,
                     int width) {
    for (int x = 1; x < width - 2; x += 2) {
        // Blue site (x, y).
        uint8_t* b = out0 + x * 3;
        b[0] = r0[x];
        b[1] = uint8_t((r0[x - 1] + r0[x + 1] + up[x] + r1[x]) >> 2);
        b[2] = uint8_t((up[x - 1] + up[x + 1] + r1[x - 1] + r1[x + 1]) >> 2);
        // Green site (x + 1, y): blue left and right, red above and below.
        b[3] = uint8_t((r0[x] + r0[x + 2]) >> 1);
        b[4] = r0[x + 1];
        b[5] = uint8_t((up[x + 1] + r1[x + 1]) >> 1);
        // Green site (x, y + 1): blue above and below, red left and right.
        uint8_t* c = out1 + x * 3;
        c[0] = uint8_t((r0[x] + down[x]) >> 1);
        c[1] = r1[x];
        c[2] = uint8_t((r1[x - 1] + r1[x + 1]) >> 1);
        // Red site (x + 1, y + 1).
        c[3] = uint8_t((r0[x] + r0[x + 2] + down[x] + down[x + 2]) >> 2);
        c[4] = uint8_t((r1[x] + r1[x + 2] + r0[x + 1] + down[x + 1]) >> 2);
        c[5] = r1[x + 1];
    }
}
} // namespace

void demosaic(const uint8_t* mosaic, int mosaicStride, int width, int height, uint8_t* bgr, int bgrStride) {
    for (int y = 1; y < height - 2; y += 2) {
        const uint8_t* r0 = mosaic + ptrdiff_t(y) * mosaicStride;
        demosaicRowPair(r0 - mosaicStride, r0, r0 + mosaicStride, r0 + 2 * ptrdiff_t(mosaicStride),
                        bgr + ptrdiff_t(y) * bgrStride, bgr + ptrdiff_t(y + 1) * bgrStride, width);
    }
}

std::unique_ptr<uint8_t[]> demosaic(const uint8_t* mosaic, int mosaicStride, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto out = std::make_unique<uint8_t[]>(size_t(width) * 3 * size_t(height));
    demosaic(mosaic, mosaicStride, width, height, out.get(), width * 3);
    return out;
}
