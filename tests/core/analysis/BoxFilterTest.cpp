/*
 * Checks BoxFilter against referenceBox, a direct clipped-window average. The cases cover random
 * and uniform images of many shapes and window sizes, a child region, a separate source written
 * into a target, and each colour channel. Each test filters in place or into a target and compares
 * whole grids from gridOf.
 */
#include "core/analysis/BoxFilter.h"

#include "FilterTestImages.h"
#include "core/image/CZRchildimage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Straight from the definition: the clipped window around each pixel.
Grid referenceBox(const Grid& src, int window, bool highPass, std::vector<int> onlyRows = {}) {
    int h = int(src.size()), w = int(src[0].size());
    // A negative window means a low pass of that width whatever highPass says. A zero window, or
    // one not smaller than the shorter side, leaves the image as it is.
    if (window < 0) {
        highPass = false;
        window = -window;
    }
    if (window == 0 || window >= std::min(w, h)) return src;
    // The window spans 2 × half + 1 pixels, so window 4 averages 5 × 5 like window 5. Only pixels
    // inside the image count, so a corner pixel with window 3 averages 4.
    int half = window / 2;
    Grid out = src;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!onlyRows.empty() && std::find(onlyRows.begin(), onlyRows.end(), y) == onlyRows.end())
                continue;
            long long s = 0, n = 0;
            for (int j = y - half; j <= y + half; ++j)
                for (int i = x - half; i <= x + half; ++i)
                    if (i >= 0 && j >= 0 && i < w && j < h) s += src[size_t(j)][size_t(i)], ++n;
            int p = src[size_t(y)][size_t(x)];
            // High pass is the pixel minus the truncated mean of the other n − 1 window pixels,
            // plus 128 and clamped. A window holding only the pixel gives 128, and low pass
            // truncates s / n.
            out[size_t(y)][size_t(x)] =
                highPass ? (n > 1 ? clampByte(p - (s - p) / (n - 1) + 128) : 128) : int(s / n);
        }
    return out;
}

// Window 1 leaves each pixel alone, so low pass returns the image and high pass gives 128
// everywhere. Windows 16 on 23 × 17 and 27 on 31 × 29 are just under the shorter side.
TEST(BoxFilter, MatchesReferenceForWindowsAndShapes) {
    struct Case {
        int width, height, window;
        bool highPass;
    } cases[] = {{9, 7, 3, false},    {9, 7, 3, true},   {9, 7, 4, false},   {9, 7, 4, true},
                 {23, 17, 7, false},  {23, 17, 7, true}, {23, 17, -7, true}, {23, 17, 16, true},
                 {40, 6, 5, false},   {6, 40, 5, true},  {12, 12, 1, false}, {12, 12, 1, true},
                 {31, 29, 27, false}, {31, 29, 27, true}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        auto image = randomImage(c.width, c.height, seed++);
        Grid expected = referenceBox(gridOf(*image), c.window, c.highPass);
        BoxFilter(*image, c.highPass, c.window);
        EXPECT_EQ(gridOf(*image), expected)
            << c.width << "x" << c.height << " w=" << c.window << " hp=" << c.highPass;
    }
}

TEST(BoxFilter, UniformRegionGivesValueOrMidGrey) {
    // Every window of a uniform 77 averages 77, so low pass keeps it and high pass gives 77 − 77 +
    // 128 = 128.
    auto low = uniformImage(20, 15, 77), high = uniformImage(20, 15, 77);
    BoxFilter(*low, false, 5);
    BoxFilter(*high, true, 5);
    EXPECT_EQ(gridOf(*low), gridOf(*uniformImage(20, 15, 77)));
    EXPECT_EQ(gridOf(*high), gridOf(*uniformImage(20, 15, 128)));
}

TEST(BoxFilter, WindowTooLargeOrZeroChangesNothing) {
    // On 12 × 10 the shorter side is 10, so 10, 11 and 50 are all too large, and 0 is off.
    for (int window : {0, 10, 11, 50}) {
        auto image = randomImage(12, 10, 5);
        Grid before = gridOf(*image);
        BoxFilter(*image, true, window);
        EXPECT_EQ(gridOf(*image), before) << window;
    }
}

TEST(BoxFilter, LargeWindowsUseWiderArithmetic) {
    // 257 x 257 leaves float exactness; a bright image stresses the sums. The
    // reference is slow, so a few rows are checked.
    auto image = randomImage(300, 270, 9, ColourSet::Grey, 200, 255);
    Grid expected = referenceBox(gridOf(*image), 257, true, {0, 1, 135, 269});
    BoxFilter(*image, true, 257);
    Grid actual = gridOf(*image);
    for (int y : {0, 1, 135, 269}) EXPECT_EQ(actual[size_t(y)], expected[size_t(y)]) << y;
}

TEST(BoxFilter, RegionEdgesAreTheChildsAndOutsideStaysPut) {
    auto image = randomImage(30, 20, 3);
    Grid before = gridOf(*image);
    // The child's 17 × 11 area is filtered as if it were the whole image, so its own edges clip
    // the window, and every pixel outside it must stay untouched.
    Grid inside = gridOf(*image, 5, 4, 22, 15);
    auto child = image->childOf(5, 4, 22, 15);
    BoxFilter(*child, true, 5);
    EXPECT_EQ(gridOf(*image, 5, 4, 22, 15), referenceBox(inside, 5, true));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            if (x < 5 || x >= 22 || y < 4 || y >= 15) {
                EXPECT_EQ(image->row(y)[x], before[size_t(y)][size_t(x)]);
            }
}

TEST(BoxFilter, SeparateSourceIsReadAndRegionWritten) {
    auto source = randomImage(16, 14, 4);
    CZRimage target(16, 14, 0, 0, ColourSet::Grey);
    // Filtering reads only the source and writes the blank target, which must then equal the low
    // pass of the source.
    BoxFilter(target, false, *source, 3);
    EXPECT_EQ(gridOf(target), referenceBox(gridOf(*source), 3, false));
}

TEST(BoxFilter, ColourIsFilteredPerChannel) {
    auto image = randomImage(14, 11, 6, ColourSet::Colour);
    Grid expected[3];
    // Each of the three channels is compared with the reference run on that channel alone.
    for (int c = 0; c < 3; ++c) expected[c] = referenceBox(gridOf(*image, c), 3, false);
    BoxFilter(*image, false, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(gridOf(*image, c), expected[c]) << c;
}

} // namespace
