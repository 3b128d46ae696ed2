/*
 * Converts a captured frame of 32-bit words into a CZRimage, row by row over the image's width and
 * height, while stepping through the frame by its own width. ColourRows copies the first three
 * bytes of each word in order; on a little-endian machine these are blue, green and red. GreyRows
 * folds the three channels into one weighted byte. copyrgb32 picks one of these from the image's
 * colour set and hands it to simd::runWidest. The lane parameter L is not used inside the loop
 * bodies.
 */
#include "core/acquisition/CopyRgb32.h"

#include "core/image/CZRimage.h"
#include "core/image/SimdLanes.h"

#include <cstddef>

namespace {
// Loops written for the vectoriser; each width built for its own target.
struct ColourRows {
    template <int L>
    [[gnu::always_inline]] static void run(const uint32_t* buffer, int bufferWidth, uint8_t* image,
                                           ptrdiff_t stride, int width, int height) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* __restrict words =
                reinterpret_cast<const uint8_t*>(buffer + size_t(y) * size_t(bufferWidth));
            uint8_t* __restrict bgr = image + ptrdiff_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                bgr[3 * x] = words[4 * x];
                bgr[3 * x + 1] = words[4 * x + 1];
                bgr[3 * x + 2] = words[4 * x + 2];
            }
        }
    }
};

// (299 red + 587 green + 114 blue) / 1000 in one fixed-point sum, checked
// equal for every colour (the unit test runs all 2^24).
struct GreyRows {
    template <int L>
    [[gnu::always_inline]] static void run(const uint32_t* buffer, int bufferWidth, uint8_t* image,
                                           ptrdiff_t stride, int width, int height) {
        for (int y = 0; y < height; ++y) {
            const uint32_t* __restrict words = buffer + size_t(y) * size_t(bufferWidth);
            uint8_t* __restrict grey = image + ptrdiff_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                const uint32_t w = words[x];
                // Each weight is scaled by 2^19 = 524288: 0.299 gives 156762, 0.587 gives 307757
                // and 0.114 gives 59769. The three add up to exactly 524288, so white gives 255 *
                // 524288 + 42, which shifts down to 255. The 42 is a small bias that makes the
                // result match the exact decimal rule. The largest sum is about 1.3e8, which fits
                // in 32 bits.
                grey[x] = uint8_t(
                    (156762u * (w >> 16 & 0xFF) + 307757u * (w >> 8 & 0xFF) + 59769u * (w & 0xFF) + 42u) >>
                    19);
            }
        }
    }
};
} // namespace

bool copyrgb32(const uint32_t* buffer, int bufferWidth, CZRimage& image) {
    // Rejects a missing buffer, an image without pixels, or an image wider than the frame. Nothing
    // is written in those cases.
    if (!buffer || !image.data || image.width > bufferWidth) return false;
    const ptrdiff_t stride = image.stride;
    if (image.colourSet == ColourSet::Colour) {
        simd::runWidest<ColourRows>(buffer, bufferWidth, image.data, stride, image.width, image.height);
        return true;
    }
    if (image.colourSet == ColourSet::Grey) {
        simd::runWidest<GreyRows>(buffer, bufferWidth, image.data, stride, image.width, image.height);
        return true;
    }
    // Any colour set other than Colour or Grey is left untouched and reported as false.
    return false;
}
