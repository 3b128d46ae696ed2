#include "core/image/Demosaic.h"

#include "core/image/SimdLanes.h"

#include <cstddef>
#include <vector>

namespace {
// One pair of output rows: row y (blue and green sites) and row y + 1 (green
// and red sites), from mosaic rows y - 1 .. y + 2, for the blocks at
// x = 1 + 2k, into blue, green and red planes of each row. Planes first, interleaved afterwards: both loops
// vectorise.
[[gnu::always_inline]] inline void demosaicBlocks(const uint8_t* __restrict up, const uint8_t* __restrict r0,
                                                  const uint8_t* __restrict r1,
                                                  const uint8_t* __restrict down, uint8_t* __restrict b0,
                                                  uint8_t* __restrict g0, uint8_t* __restrict c0,
                                                  uint8_t* __restrict b1, uint8_t* __restrict g1,
                                                  uint8_t* __restrict c1, int blocks) {
    for (int k = 0; k < blocks; ++k) {
        int x = 1 + 2 * k;
        // Blue site (x, y).
        b0[x] = r0[x];
        g0[x] = uint8_t((r0[x - 1] + r0[x + 1] + up[x] + r1[x]) >> 2);
        c0[x] = uint8_t((up[x - 1] + up[x + 1] + r1[x - 1] + r1[x + 1]) >> 2);
        // Green site (x + 1, y): blue left and right, red above and below.
        b0[x + 1] = uint8_t((r0[x] + r0[x + 2]) >> 1);
        g0[x + 1] = r0[x + 1];
        c0[x + 1] = uint8_t((up[x + 1] + r1[x + 1]) >> 1);
        // Green site (x, y + 1): blue above and below, red left and right.
        b1[x] = uint8_t((r0[x] + down[x]) >> 1);
        g1[x] = r1[x];
        c1[x] = uint8_t((r1[x - 1] + r1[x + 1]) >> 1);
        // Red site (x + 1, y + 1).
        b1[x + 1] = uint8_t((r0[x] + r0[x + 2] + down[x] + down[x + 2]) >> 2);
        g1[x + 1] = uint8_t((r1[x] + r1[x + 2] + r0[x + 1] + down[x + 1]) >> 2);
        c1[x + 1] = r1[x + 1];
    }
}

[[gnu::always_inline]] inline void interleave(const uint8_t* __restrict blue, const uint8_t* __restrict green,
                                              const uint8_t* __restrict red, uint8_t* __restrict bgr,
                                              int count) {
    for (int i = 0; i < count; ++i) {
        bgr[3 * i] = blue[i];
        bgr[3 * i + 1] = green[i];
        bgr[3 * i + 2] = red[i];
    }
}

// Row pairs from y = 1, for every row pair with the mosaic rows it needs.
struct DemosaicRows {
    template <int L>
    [[gnu::always_inline]] static void run(const uint8_t* mosaic, int mosaicStride, int width, int height,
                                           uint8_t* bgr, int bgrStride) {
        const int blocks = (width - 2) / 2;
        std::vector<uint8_t> planes(size_t(width) * 6);
        const int first = 1, count = 2 * blocks;
        for (int y = 1; y < height - 2; y += 2) {
            const uint8_t* r0 = mosaic + ptrdiff_t(y) * mosaicStride;
            uint8_t* p = planes.data();
            demosaicBlocks(r0 - mosaicStride, r0, r0 + mosaicStride, r0 + 2 * ptrdiff_t(mosaicStride), p,
                           p + width, p + 2 * width, p + 3 * width, p + 4 * width, p + 5 * width, blocks);
            for (int row = 0; row < 2; ++row) {
                const uint8_t* q = planes.data() + size_t(row) * 3 * width + first;
                interleave(q, q + width, q + 2 * width, bgr + ptrdiff_t(y + row) * bgrStride + 3 * first,
                           count);
            }
        }
    }
};
} // namespace

void demosaic(const uint8_t* mosaic, int mosaicStride, int width, int height, uint8_t* bgr, int bgrStride) {
    if (width < 4 || height < 4) return;
    simd::runWidest<DemosaicRows>(mosaic, mosaicStride, width, height, bgr, bgrStride);
}

std::unique_ptr<uint8_t[]> demosaic(const uint8_t* mosaic, int mosaicStride, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto out = std::make_unique<uint8_t[]>(size_t(width) * 3 * size_t(height));
    demosaic(mosaic, mosaicStride, width, height, out.get(), width * 3);
    return out;
}
