// Minima finders, region counting, the descent walk and the trace tool on small fixtures.

#include "core/analysis/capillaries/Minima.h"
#include "core/analysis/capillaries/RegionWalks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
std::unique_ptr<CZRimage> imageFrom(const std::vector<std::vector<int>>& rows) {
    auto image = std::make_unique<CZRimage>(int(rows[0].size()), int(rows.size()), 0, FieldMode::Frame,
                                            ColourSet::Grey);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) image->row(int(y))[x] = uint8_t(rows[y][x]);
    return image;
}

TEST(FindMinimaTolerance, OneMinimumPerBasinAndShallowDipsRejected) {
    auto image = imageFrom({
        {200, 200, 200, 200, 200, 200, 200, 200, 200},
        {200, 50, 60, 200, 200, 200, 200, 200, 200},
        {200, 60, 60, 200, 200, 200, 150, 200, 200},
        {200, 200, 200, 200, 200, 200, 200, 200, 200},
        {200, 200, 200, 200, 90, 200, 200, 200, 200},
        {200, 200, 200, 200, 200, 200, 200, 200, 200},
    });
    // 150 lies above the threshold; 50 and 90 are separate basins.
    auto minima = FindMinimaTolerance(*image, 128, 20);
    ASSERT_EQ(minima.size(), 2u);
    EXPECT_EQ(minima[0], (MinimumPoint{1, 1, 50}));
    EXPECT_EQ(minima[1], (MinimumPoint{4, 4, 90}));
    // With a tolerance that reaches the background, 90 grows into the region 50 claimed.
    minima = FindMinimaTolerance(*image, 128, 200);
    ASSERT_EQ(minima.size(), 1u);
    EXPECT_EQ(minima[0].value, 50);
}

TEST(FindMinimaTolerance, PlateauMinimumSitsNearItsCentroid) {
    auto image = imageFrom({
        {200, 200, 200, 200, 200, 200, 200},
        {200, 40, 40, 40, 40, 40, 200},
        {200, 200, 200, 200, 200, 200, 200},
    });
    auto minima = FindMinimaTolerance(*image, 128, 10);
    ASSERT_EQ(minima.size(), 1u);
    EXPECT_EQ(minima[0], (MinimumPoint{3, 1, 40}));
}

TEST(FindMinimaWindow, MinimaOfTheWindowMergedAndSorted) {
    auto image = imageFrom({
        {100, 100, 100, 100, 100, 100, 100, 100},
        {100, 30, 30, 100, 100, 100, 100, 100},
        {100, 100, 100, 100, 100, 100, 20, 100},
        {100, 100, 100, 100, 100, 100, 100, 100},
    });
    auto minima = FindMinimaWindow(*image, 3, 3, 90);
    ASSERT_EQ(minima.size(), 2u);
    EXPECT_EQ(minima[0], (MinimumPoint{6, 2, 20}));
    EXPECT_EQ(minima[1], (MinimumPoint{1, 1, 30}));
    // A window wide enough to see 20 leaves only it; a low threshold leaves none.
    EXPECT_EQ(FindMinimaWindow(*image, 12, 5, 90).size(), 1u);
    EXPECT_TRUE(FindMinimaWindow(*image, 3, 3, 20).empty());
    // Below the threshold, the flat background far from both is a minimum too, merged into one point.
    EXPECT_EQ(FindMinimaWindow(*image, 3, 3, 128).size(), 3u);
}

TEST(CountRegions8, RegionsOfEqualValueAndSinglePixels) {
    auto image = imageFrom({
        {1, 1, 1, 1, 1, 1},
        {1, 5, 1, 9, 9, 1},
        {1, 1, 5, 1, 9, 1},
        {1, 1, 1, 7, 1, 1},
        {1, 1, 1, 1, 1, 1},
    });
    CZRimage out;
    // The background of 1s, the diagonal pair of 5s, the three 9s; the lone 7 is marked 255.
    EXPECT_EQ(CountRegions8(*image, out), 3);
    EXPECT_EQ(out.row(3)[3], 255);
    EXPECT_EQ(out.row(2)[2], 128);
    EXPECT_EQ(out.row(0)[0], 128);
}

TEST(WalkToMinimum, StopsAtOnceInAMinimumAndDescendsASlope) {
    auto pit = imageFrom({
        {9, 9, 9, 9, 9},
        {9, 8, 8, 8, 9},
        {9, 8, 1, 8, 9},
        {9, 8, 8, 8, 9},
        {9, 9, 9, 9, 9},
    });
    CZRimage out;
    out.copyFrom(*pit);
    EXPECT_EQ(WalkToMinimum(*pit, 2, 2, out), 0);
    EXPECT_EQ(out.row(2)[2], 0);

    // A valley falling to the right: the walk keeps going right until the border.
    auto valley = imageFrom({
        {140, 130, 120, 110, 100, 90},
        {120, 110, 100, 90, 80, 70},
        {100, 90, 80, 70, 60, 50},
        {120, 110, 100, 90, 80, 70},
        {140, 130, 120, 110, 100, 90},
    });
    out.copyFrom(*valley);
    EXPECT_EQ(WalkToMinimum(*valley, 0, 2, out), 4);
    EXPECT_EQ(out.row(2)[0], 0);
    EXPECT_EQ(out.row(2)[1], 1);
    EXPECT_EQ(out.row(2)[4], 4);
    EXPECT_EQ(out.row(2)[5], 50); // the border pixel is reached but not written
}

TEST(TraceFromPoint, DarkensTheConnectedDarkPixelsOnly) {
    std::vector<std::vector<int>> rows(20, std::vector<int>(20, 200));
    for (int x = 3; x < 15; ++x) rows[10][x] = 30; // a dark line
    rows[5][5] = 30;                               // a dark pixel not connected to it
    auto image = imageFrom(rows);
    EXPECT_EQ(TraceFromPoint(*image, 3, 10, 100), 12);
    for (int x = 3; x < 15; ++x) EXPECT_LE(image->row(10)[x], 8);
    EXPECT_EQ(image->row(5)[5], 30);
    EXPECT_EQ(image->row(0)[0], 200);
    EXPECT_EQ(TraceFromPoint(*image, 25, 3, 100), 0);
}
} // namespace
