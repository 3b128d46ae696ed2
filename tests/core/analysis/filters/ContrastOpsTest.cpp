/*
 * Tests the contrast point operations, each against expectations built from a copy of the pixels
 * taken with gridOf before the operation runs. The operations are region statistics, stretch,
 * invert, threshold, gain/offset and the brightness/contrast slider mappings. mapGrid turns such a
 * copy into the expected result by applying the same per-pixel formula the operation is meant to
 * use.
 */
#include "core/analysis/filters/ContrastOps.h"

#include "FilterTestImages.h"
#include "core/image/CZRchildimage.h"

#include <gtest/gtest.h>

namespace {

// Takes the grid by value, so the caller's copy stays untouched and the mapped grid is returned.
Grid mapGrid(Grid g, auto f) {
    for (auto& row : g)
        for (int& v : row) v = f(v);
    return g;
}

TEST(RegionStats, MeanMinimumMaximumAndEmpty) {
    auto image = uniformImage(4, 2, 10);
    image->row(1)[3] = 30;
    image->row(0)[0] = 2;
    RegionStatistics s = RegionStats(*image);
    // Eight pixels: six of 10, one raised to 30 and one lowered to 2, so the mean is 92 / 8 =
    // 11.5.
    EXPECT_DOUBLE_EQ(s.mean, (6 * 10 + 30 + 2) / 8.0);
    EXPECT_EQ(s.minimum, 2);
    EXPECT_EQ(s.maximum, 30);
    // A default-constructed image has no pixels; its mean is expected to be 0 rather than a
    // division by zero.
    CZRimage empty;
    EXPECT_EQ(RegionStats(empty).mean, 0.0);
}

TEST(Stretch, MapsRangeToFullScale) {
    auto image = randomImage(13, 9, 1, ColourSet::Grey, 10, 20);
    // Forcing one 10 and one 20 fixes the range at exactly 10 wide, so the scale is 255 / 10 =
    // 25.5; for example 15 gives 15 * 25.5 - 255 = 127.5, truncated to 127.
    image->row(0)[0] = 10;
    image->row(1)[1] = 20;
    Grid expected =
        mapGrid(gridOf(*image), [](int p) { return clampByte((long long)(p * 25.5 - 10 * 25.5)); });
    Stretch(*image);
    EXPECT_EQ(gridOf(*image), expected);
    EXPECT_EQ(image->row(0)[0], 0);
    EXPECT_EQ(image->row(1)[1], 255);
}

TEST(Stretch, LeavesFullRangeFlatAndBlackAlone) {
    auto full = randomImage(8, 8, 2);
    full->row(0)[0] = 0;
    full->row(0)[1] = 255;
    auto flat = uniformImage(5, 5, 90), black = uniformImage(5, 5, 0);
    // A full 0..255 range, a flat image (zero range) and an all-black image must each come back
    // unchanged.
    for (CZRimage* image : {full.get(), flat.get(), black.get()}) {
        Grid before = gridOf(*image);
        Stretch(*image);
        EXPECT_EQ(gridOf(*image), before);
    }
}

TEST(Stretch, UsesOnlyTheRegion) {
    // The 0 written at (0,0) lies outside the child, so the child's statistics exclude it and the
    // stretch must not touch it.
    auto image = randomImage(10, 10, 3, ColourSet::Grey, 100, 120);
    image->row(0)[0] = 0;
    auto child = image->childOf(2, 2, 8, 8);
    RegionStatistics s = RegionStats(*child);
    Stretch(*child);
    EXPECT_EQ(image->row(0)[0], 0);
    EXPECT_EQ(RegionStats(*child).minimum, 0);
    EXPECT_EQ(RegionStats(*child).maximum, 255);
    EXPECT_GT(s.minimum, 0);
}

TEST(PointOps, InvertThresholdAndGainOffset) {
    auto image = randomImage(9, 5, 4, ColourSet::Colour);
    // The extra argument picks channel 2 of the colour image; only that channel is compared.
    Grid c2 = gridOf(*image, 2);
    Invert(*image);
    EXPECT_EQ(gridOf(*image, 2), mapGrid(c2, [](int p) { return 255 - p; }));

    auto t = uniformImage(3, 1, 0);
    t->row(0)[0] = 128;
    t->row(0)[1] = 129;
    // With level 128, 128 becomes 0 and 129 becomes 255, so only values above the level go white.
    Threshold(*t, 128);
    EXPECT_EQ(t->row(0)[0], 0);
    EXPECT_EQ(t->row(0)[1], 255);
    EXPECT_EQ(t->row(0)[2], 0);

    auto g = randomImage(9, 5, 5);
    Grid before = gridOf(*g);
    GainOffset(*g, 1.7, -20.5);
    // The cast truncates toward zero before clamping; for example p = 10 gives 17 - 20.5 = -3.5,
    // then -3, then 0.
    EXPECT_EQ(gridOf(*g), mapGrid(before, [](int p) { return clampByte((long long)(p * 1.7 - 20.5)); }));
}

TEST(BrightnessContrast, StartPositionsChangeNothing) {
    auto image = randomImage(11, 7, 6);
    Grid before = gridOf(*image);
    double mean = RegionStats(*image).mean;
    // Slider 20 is the neutral point; the ends 0 and 40 scale contrast by 10 and by 0.1.
    double gain = contrastGainForSlider(20);
    EXPECT_EQ(gain, 1.0);
    EXPECT_NEAR(contrastGainForSlider(0), 10.0, 1e-12);
    EXPECT_NEAR(contrastGainForSlider(40), 0.1, 1e-12);
    // With gain 1 and brightness 0 the derived offset must be 0, so the image stays exactly as it
    // was.
    GainOffset(*image, gain, gainOffsetConstant(gain, mean, 0.0));
    EXPECT_EQ(gridOf(*image), before);
    EXPECT_DOUBLE_EQ(brightnessOffsetForSlider(156, 100.0), 0.0);
}

} // namespace
