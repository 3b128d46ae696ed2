#pragma once
// copyrgb32: a captured frame (32-bit words, blue in bits 0-7, green 8-15,
// red 16-23) into an image of the same size or smaller, row by row over the
// image's width and height. Colour images take blue, green, red; grey images
// take truncate(0.299 red + 0.587 green + 0.114 blue), the weights taken as
// the exact decimals (so a whole-number sum is that number, which a double
// evaluation can miss by one); other images are left as they are (false).

#include <cstdint>

class CZRimage;

bool copyrgb32(const uint32_t* buffer, int bufferWidth, CZRimage& image);

// The grey rule for one pixel, as the frame conversion computes it.
inline uint8_t rgb32Grey(uint32_t word) {
    const int red = int(word >> 16 & 0xFF), green = int(word >> 8 & 0xFF), blue = int(word & 0xFF);
    return uint8_t((299 * red + 587 * green + 114 * blue) / 1000);
}
