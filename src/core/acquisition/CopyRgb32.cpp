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

// n / 1000 for n <= 255000 as ((n >> 3) * 33555) >> 22, exact over that range.
ORVALIS_VECTOR_KERNEL
void greyRow(const uint32_t* __restrict words, uint8_t* __restrict grey, int count) {
    for (int x = 0; x < count; ++x) {
        const uint32_t w = words[x];
        const uint32_t n = 299 * (w >> 16 & 0xFF) + 587 * (w >> 8 & 0xFF) + 114 * (w & 0xFF);
        grey[x] = uint8_t(((n >> 3) * 33555u) >> 22);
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
