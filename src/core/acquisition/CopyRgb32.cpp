#include "core/acquisition/CopyRgb32.h"

#include "core/image/CZRimage.h"
#include "core/image/VectorKernels.h"

namespace {
ORVALIS_VECTOR_KERNEL
void colourRow(const uint8_t* __restrict words, uint8_t* __restrict bgr, int count) {
    for (int x = 0; x < count; ++x) {
        bgr[3 * x] = words[4 * x];
        bgr[3 * x + 1] = words[4 * x + 1];
        bgr[3 * x + 2] = words[4 * x + 2];
    }
}

// (299 red + 587 green + 114 blue) / 1000 in one fixed-point sum, checked
// equal for every colour (the unit test runs all 2^24).
ORVALIS_VECTOR_KERNEL
void greyRow(const uint32_t* __restrict words, uint8_t* __restrict grey, int count) {
    for (int x = 0; x < count; ++x) {
        const uint32_t w = words[x];
        grey[x] = uint8_t(
            (156762u * (w >> 16 & 0xFF) + 307757u * (w >> 8 & 0xFF) + 59769u * (w & 0xFF) + 42u) >> 19);
    }
}
} // namespace

bool copyrgb32(const uint32_t* buffer, int bufferWidth, CZRimage& image) {
    if (!buffer || !image.data || image.width > bufferWidth) return false;
    if (image.colourSet == ColourSet::Colour) {
        for (int y = 0; y < image.height; ++y)
            colourRow(reinterpret_cast<const uint8_t*>(buffer + size_t(y) * size_t(bufferWidth)),
                      image.row(y), image.width);
        return true;
    }
    if (image.colourSet == ColourSet::Grey) {
        for (int y = 0; y < image.height; ++y)
            greyRow(buffer + size_t(y) * size_t(bufferWidth), image.row(y), image.width);
        return true;
    }
    return false;
}
