/*
 * Checks copyrgb32, which turns camera words holding red in bits 16 to 23, green in 8 to 15 and
 * blue in 0 to 7 into a CZRimage. Grey pictures get the per-mille weighted sum 299, 587, 114,
 * rounded down. Colour pictures get blue, green, red bytes per pixel. Bayer pictures, and pictures
 * wider than the buffer, are refused.
 */
#include "core/acquisition/CopyRgb32.h"
#include "core/image/CZRimage.h"

#include "support/VectorWidths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
TEST(CopyRgb32, GreyIsTheTruncatedWeightedSumForEveryColour) {
    // All 2^24 colours, one row of 4096 at a time.
    std::vector<uint32_t> words(4096);
    CZRimage grey(4096, 1, 0, FieldMode::Frame, ColourSet::Grey);
    for (uint32_t base = 0; base < (1u << 24); base += 4096) {
        for (uint32_t i = 0; i < 4096; ++i) words[i] = base + i;
        ASSERT_TRUE(copyrgb32(words.data(), 4096, grey));
        for (uint32_t i = 0; i < 4096; ++i) {
            const uint32_t w = base + i;
            // For red 100, green 200 and blue 10: (29900 + 117400 + 1140) / 1000 = 148.
            const uint32_t exact = (299 * (w >> 16) + 587 * (w >> 8 & 0xFF) + 114 * (w & 0xFF)) / 1000;
            // The first wrong pixel ends the test and reports its word in hex, instead of raising
            // millions of assertions.
            if (grey.row(0)[i] != exact) FAIL() << std::hex << w;
        }
    }
}

TEST(CopyRgb32, ColourTakesBlueGreenRedIntoPaddedRows) {
    // Wide enough for the vector loops of every width, narrower than the buffer, with padded rows.
    const int bufferWidth = 41, width = 37;
    std::vector<uint32_t> words(size_t(bufferWidth) * 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xAA000000u | uint32_t(i) << 16 | uint32_t(i + 1) << 8 | uint32_t(i + 2);
    forEachVectorWidth([&] {
        CZRimage colour(width, 3, 0, FieldMode::Frame, ColourSet::Colour);
        ASSERT_TRUE(copyrgb32(words.data(), bufferWidth, colour));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t i = uint32_t(y * bufferWidth + x);
                ASSERT_EQ(colour.row(y)[3 * x], i + 2);
                ASSERT_EQ(colour.row(y)[3 * x + 1], i + 1);
                ASSERT_EQ(colour.row(y)[3 * x + 2], i);
            }
    });
    CZRimage bayer(8, 4, 0, FieldMode::Frame, ColourSet::Bayer);
    EXPECT_FALSE(copyrgb32(words.data(), bufferWidth, bayer));
    CZRimage wide(bufferWidth + 1, 1, 0, FieldMode::Frame, ColourSet::Grey);
    EXPECT_FALSE(copyrgb32(words.data(), bufferWidth, wide));
}
} // namespace
