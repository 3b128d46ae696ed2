// Raw 10-bit camera rows: 16-bit little-endian samples, width per row, kept as
// their upper 8 bits.

#include "core/image/CZRimage.h"

#include <vector>

bool CZRimage::readTenBit(std::FILE* file) {
    if (!file) return false;
    if (!data || width == 0) return height == 0 || width == 0;
    std::vector<uint8_t> samples(size_t(width) * 2);
    for (int y = 0; y < height; ++y) {
        if (std::fread(samples.data(), 1, samples.size(), file) != samples.size()) return false;
        uint8_t* out = row(y);
        for (int x = 0; x < width; ++x) {
            uint8_t value = uint8_t((samples[2 * x] | samples[2 * x + 1] << 8) >> 2);
            for (int b = 0; b < bytesPerPixel; ++b) out[x * bytesPerPixel + b] = value;
        }
    }
    return true;
}
