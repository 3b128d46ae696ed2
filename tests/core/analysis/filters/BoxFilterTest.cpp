/*
 * Checks BoxFilter against referenceBox, which averages each pixel's window clipped to the image
 * edges. Low pass stores the truncated mean. High pass stores the pixel minus the truncated mean
 * of the other pixels, plus 128, clamped. The checks run inside forEachVectorWidth and cover
 * in-place and separate-source calls, exact reciprocal division, child regions and per-channel
 * colour.
 */
#include "core/analysis/filters/BoxFilter.h"
#include "core/analysis/filters/ExactReciprocal.h"

#include "FilterTestImages.h"
#include "core/image/CZRchildimage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Straight from the definition: the clipped window around each pixel.
Grid referenceBox(const Grid& src, int window, bool highPass, std::vector<int> onlyRows = {}) {
    int h = int(src.size()), w = int(src[0].size());
    // A negative window means a low pass of that size: -7 with highPass set filters like a low
    // pass of 7.
    if (window < 0) {
        highPass = false;
        window = -window;
    }
    // A window of 0, or one at least as large as the shorter side, returns the source: a 12 x 10
    // image is unchanged for window 10.
    if (window == 0 || window >= std::min(w, h)) return src;
    // The span is 2 * half + 1, so an even window of 4 sums a 5 x 5 block, the same as window 5.
    int half = window / 2;
    Grid out = src;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows outside onlyRows keep their source values. The slow reference then computes
            // only the rows a test compares.
            if (!onlyRows.empty() && std::find(onlyRows.begin(), onlyRows.end(), y) == onlyRows.end())
                continue;
            long long s = 0, n = 0;
            for (int j = y - half; j <= y + half; ++j)
                for (int i = x - half; i <= x + half; ++i)
                    if (i >= 0 && j >= 0 && i < w && j < h) s += src[size_t(j)][size_t(i)], ++n;
            int p = src[size_t(y)][size_t(x)];
            out[size_t(y)][size_t(x)] =
                highPass ? (n > 1 ? clampByte(p - (s - p) / (n - 1) + 128) : 128) : int(s / n);
        }
    return out;
}

// The cases cover odd and even windows, a negative window, window 16 just under the 17-pixel side,
// long thin images, window 1 and window 27 close to the size limit.
TEST(BoxFilter, MatchesReferenceForWindowsAndShapes) {
    struct Case {
        int width, height, window;
        bool highPass;
    } cases[] = {{9, 7, 3, false},    {9, 7, 3, true},   {9, 7, 4, false},   {9, 7, 4, true},
                 {23, 17, 7, false},  {23, 17, 7, true}, {23, 17, -7, true}, {23, 17, 16, true},
                 {40, 6, 5, false},   {6, 40, 5, true},  {12, 12, 1, false}, {12, 12, 1, true},
                 {31, 29, 27, false}, {31, 29, 27, true}};
    forEachVectorWidth([&] {
        // The seed advances per case, giving each case its own image. It restarts for each
        // forEachVectorWidth pass, so every pass sees the same images.
        unsigned seed = 1;
        for (const Case& c : cases) {
            auto image = randomImage(c.width, c.height, seed++);
            Grid expected = referenceBox(gridOf(*image), c.window, c.highPass);
            BoxFilter(*image, c.highPass, c.window);
            EXPECT_EQ(gridOf(*image), expected)
                << c.width << "x" << c.height << " w=" << c.window << " hp=" << c.highPass;
        }
    });
}

TEST(BoxFilter, SpeedPathsMatchReferenceInPlaceAndFromSource) {
    // Around the kernel's switches: windows summed column by column or from
    // running sums (side 15 / 17), interiors shorter than, equal to and just
    // longer than one block of 4, 8 or 16 pixels, a 1-wide window, float or
    // double division (side 127 / 129), and bright images near the largest sums.
    struct Case {
        int width, height, window, lo;
        std::vector<int> rows; // empty: all rows
    } cases[] = {{40, 20, 14, 0, {}},
                 {40, 20, 15, 0, {}},
                 {40, 20, 16, 0, {}},
                 {21, 9, 7, 0, {}},
                 {22, 9, 7, 0, {}},
                 {23, 9, 7, 0, {}},
                 {13, 9, 7, 0, {}},
                 {14, 9, 7, 0, {}},
                 {15, 9, 7, 0, {}},
                 {9, 9, 7, 0, {}},
                 {10, 9, 7, 0, {}},
                 {11, 9, 7, 0, {}},
                 {55, 18, 16, 200, {}},
                 {17, 3, 1, 0, {}},
                 {2, 2, 1, 0, {}},
                 {300, 140, 127, 250, {0, 63, 64, 139}},
                 {300, 140, 129, 250, {0, 64, 65, 139}}};
    forEachVectorWidth([&] {
        unsigned seed = 40;
        for (const Case& c : cases)
            for (bool highPass : {false, true}) {
                // lo raises the darkest value: with 200 or 250, the window sums come close to
                // their largest.
                auto source = randomImage(c.width, c.height, seed++, ColourSet::Grey, c.lo, 255);
                Grid expected = referenceBox(gridOf(*source), c.window, highPass, c.rows);
                CZRimage fromSource(c.width, c.height, 0, 0, ColourSet::Grey);
                // The separate-source call goes first, because the in-place call overwrites
                // source.
                BoxFilter(fromSource, highPass, *source, c.window);
                BoxFilter(*source, highPass, c.window);
                Grid inPlace = gridOf(*source), separate = gridOf(fromSource);
                for (int y = 0; y < c.height; ++y) {
                    if (!c.rows.empty() && std::find(c.rows.begin(), c.rows.end(), y) == c.rows.end())
                        continue;
                    EXPECT_EQ(inPlace[size_t(y)], expected[size_t(y)])
                        << c.width << "x" << c.height << " w=" << c.window << " hp=" << highPass << " row "
                        << y;
                    EXPECT_EQ(separate[size_t(y)], expected[size_t(y)])
                        << c.width << "x" << c.height << " w=" << c.window << " hp=" << highPass << " row "
                        << y;
                }
            }
    });
}

TEST(BoxFilter, ReciprocalDivisionIsExact) {
    // trunc(s * r) must be s / n for all s in [0, 255 n]. The product grows with
    // s, so the two ends of each quotient's run of sums cover the whole run.
    auto wrongQuotients = [](auto r, long long n) {
        using Real = decltype(r);
        int wrong = 0;
        for (long long q = 0; q <= 255; ++q)
            wrong += (long long)(Real(q * n) * r) != q || (long long)(Real(q * n + n - 1) * r) != q;
        return wrong;
    };
    int wrong = 0;
    // Every window area up to FloatReciprocalLimit is checked for float. For double only chosen
    // areas are checked, up to 4100 * 4100.
    for (long long n = 1; n <= FloatReciprocalLimit; ++n)
        wrong += wrongQuotients(reciprocalAbove<float>(n), n);
    EXPECT_EQ(wrong, 0);
    for (long long n : {1LL, 49LL, 16385LL, 65535LL, 65536LL, 1000003LL, 16769025LL, 4100LL * 4100LL})
        EXPECT_EQ(wrongQuotients(reciprocalAbove<double>(n), n), 0) << n;
}

// For a uniform 77, low pass keeps 77, and high pass gives 77 - 77 + 128 = 128 everywhere.
TEST(BoxFilter, UniformRegionGivesValueOrMidGrey) {
    auto low = uniformImage(20, 15, 77), high = uniformImage(20, 15, 77);
    BoxFilter(*low, false, 5);
    BoxFilter(*high, true, 5);
    EXPECT_EQ(gridOf(*low), gridOf(*uniformImage(20, 15, 77)));
    EXPECT_EQ(gridOf(*high), gridOf(*uniformImage(20, 15, 128)));
}

// On a 12 x 10 image the shorter side is 10, so windows 10, 11 and 50 are too large, and 0 does
// nothing, even with high pass.
TEST(BoxFilter, WindowTooLargeOrZeroChangesNothing) {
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
    const auto bright = randomImage(300, 270, 9, ColourSet::Grey, 200, 255);
    // Only rows 0, 1, 135 and 269 are computed: both edges, the middle and the last row.
    Grid expected = referenceBox(gridOf(*bright), 257, true, {0, 1, 135, 269});
    forEachVectorWidth([&] {
        CZRimage image(300, 270, 0, 0, ColourSet::Grey);
        BoxFilter(image, true, *bright, 257);
        Grid actual = gridOf(image);
        for (int y : {0, 1, 135, 269}) EXPECT_EQ(actual[size_t(y)], expected[size_t(y)]) << y;
    });
}

// The child covers (5, 4)-(22, 15), 17 x 11 pixels. The reference runs on that block alone, so
// windows clip at the child's edges rather than the image's, and every pixel outside must keep its
// value.
TEST(BoxFilter, RegionEdgesAreTheChildsAndOutsideStaysPut) {
    auto image = randomImage(30, 20, 3);
    Grid before = gridOf(*image);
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

// The target starts blank. It must end up as the reference filter of the separate source.
TEST(BoxFilter, SeparateSourceIsReadAndRegionWritten) {
    auto source = randomImage(16, 14, 4);
    CZRimage target(16, 14, 0, 0, ColourSet::Grey);
    BoxFilter(target, false, *source, 3);
    EXPECT_EQ(gridOf(target), referenceBox(gridOf(*source), 3, false));
}

// Each of the three channels must equal the reference run on that channel alone, so no channel's
// values leak into another.
TEST(BoxFilter, ColourIsFilteredPerChannel) {
    auto image = randomImage(14, 11, 6, ColourSet::Colour);
    Grid expected[3];
    for (int c = 0; c < 3; ++c) expected[c] = referenceBox(gridOf(*image, c), 3, false);
    BoxFilter(*image, false, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(gridOf(*image, c), expected[c]) << c;
}

} // namespace
