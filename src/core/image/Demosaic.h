#pragma once
// Bayer mosaic to blue, green, red by bilinear interpolation in 2 x 2 blocks.
//
// Mosaic layout: red at even x and even y, green at odd x / even y and even x /
// odd y, blue at odd x and odd y. Blocks start at odd x and odd y; the first
// row and column and the last one or two rows and columns are not written.

#include <cstdint>
#include <memory>

void demosaic(const uint8_t* mosaic, int mosaicStride, int width, int height, uint8_t* bgr, int bgrStride);

// Allocates the output with a stride of width * 3 (border bytes are zero).
std::unique_ptr<uint8_t[]> demosaic(const uint8_t* mosaic, int mosaicStride, int width, int height);
