#pragma once
// Small images for the filter tests: seeded random pixels, read and written
// through plain vectors so the references stay independent of the filters.

#include "core/image/CZRchildimage.h"
#include "core/image/CZRimage.h"
#include "support/VectorWidths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

inline std::unique_ptr<CZRimage> randomImage(int width, int height, unsigned seed,
                                             int colourSet = ColourSet::Grey, int lo = 0, int hi = 255) {
    auto image = std::make_unique<CZRimage>(width, height, 0, FieldMode::Frame, colourSet);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(lo, hi);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->rowBytes; ++x) image->row(y)[x] = uint8_t(value(rng));
    return image;
}

inline std::unique_ptr<CZRimage> uniformImage(int width, int height, uint8_t value) {
    auto image = std::make_unique<CZRimage>(width, height, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->row(y)[x] = value;
    return image;
}

// One byte plane as rows of ints (channel of a colour image).
using Grid = std::vector<std::vector<int>>;

inline Grid gridOf(const CZRimage& image, int channel = 0) {
    Grid g(size_t(image.height), std::vector<int>(size_t(image.width)));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            g[size_t(y)][size_t(x)] = image.row(y)[x * image.bytesPerPixel + channel];
    return g;
}

// The grid of a rectangle of an image.
inline Grid gridOf(const CZRimage& image, int left, int top, int right, int bottom) {
    Grid g;
    for (int y = top; y < bottom; ++y) {
        g.emplace_back();
        for (int x = left; x < right; ++x) g.back().push_back(image.row(y)[x]);
    }
    return g;
}

inline int clampByte(long long v) {
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}
