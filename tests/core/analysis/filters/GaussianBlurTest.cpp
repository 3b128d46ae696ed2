/*
 * Checks GaussianBlur and makeGaussianKernel against a scalar reference that blurs every row, then
 * every column, summing in a fixed order. Because float sums are compared exactly, the order
 * matters. expectBlursMatchReference repeats each set of cases at every vector width, so each code
 * path must give the same bytes as the reference. Other cases cover kernel shape, unusable sigmas,
 * child regions and per-channel colour blurring.
 */
#include "core/analysis/filters/GaussianBlur.h"

#include "FilterTestImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One line, position by position in the documented order of the sums.
std::vector<int> referenceLine(const std::vector<int>& a, const GaussianKernel& g) {
    const int len = int(a.size()), n = g.n;
    // A line no longer than twice the kernel size is returned unchanged; for example sigma 1 gives
    // n = 4, so lines of 8 or fewer samples are untouched.
    if (2 * n >= len) return a;
    std::vector<int> out(a.size());
    for (int i = 0; i < len; ++i) {
        float sum = g.weight[0] * float(a[size_t(i)]);
        for (int j = 1; j < n; ++j) {
            bool left = i - j >= 0, right = i + j < len;
            // Weight j multiplies both neighbours at distance j; a neighbour beyond the line is
            // skipped here.
            if (left && right)
                sum += g.weight[size_t(j)] * (float(a[size_t(i - j)]) + float(a[size_t(i + j)]));
            else if (right)
                sum += g.weight[size_t(j)] * float(a[size_t(i + j)]);
            else if (left)
                sum += g.weight[size_t(j)] * float(a[size_t(i - j)]);
        }
        // The skipped weight is made up from the tail: near the start, tail[i] times the first
        // sample, and near the end, tail[len-1-i] times the last, so the weights still sum to one
        // at the edges.
        if (i < n) sum += g.tail[size_t(i)] * float(a[0]);
        if (i >= len - n) sum += g.tail[size_t(len - 1 - i)] * float(a[size_t(len - 1)]);
        // Clamps to 0..255 and truncates, in the same way the filter must round.
        out[size_t(i)] = sum <= 0 ? 0 : sum >= 255 ? 255 : int(sum);
    }
    return out;
}

Grid referenceBlur(Grid g, const GaussianKernel& k) {
    for (auto& row : g) row = referenceLine(row, k);
    // The columns are blurred from the row-blurred values, not from the original ones.
    for (size_t x = 0; x < g[0].size(); ++x) {
        std::vector<int> column;
        for (auto& row : g) column.push_back(row[x]);
        column = referenceLine(column, k);
        for (size_t y = 0; y < g.size(); ++y) g[y][x] = column[y];
    }
    return g;
}

TEST(GaussianKernel, SizeNormalisationAndTail) {
    for (float sigma : {0.3f, 1.0f, 2.5f, 5.0f}) {
        GaussianKernel g = makeGaussianKernel(sigma);
        // The kernel size is ceil(3 sigma) + 1: sigma 0.3 gives 2, sigma 1 gives 4, sigma 2.5
        // gives 9 and sigma 5 gives 16.
        EXPECT_EQ(g.n, int(std::ceil(3 * sigma)) + 1);
        double total = g.weight[0];
        for (int i = 1; i < g.n; ++i) total += 2.0 * g.weight[size_t(i)];
        EXPECT_NEAR(total, 1.0, 1e-6) << sigma;
        // tail[0] equals all the weight on one side of the centre, and the tail falls to 0 at the
        // last position.
        EXPECT_NEAR(g.tail[0], (1 - g.weight[0]) / 2, 1e-6);
        EXPECT_NEAR(g.tail[size_t(g.n - 1)], 0.0, 1e-6);
        for (int i = 1; i < g.n; ++i) EXPECT_LE(g.weight[size_t(i)], g.weight[size_t(i - 1)]);
    }
    // A zero, negative or NaN sigma yields an empty kernel.
    EXPECT_EQ(makeGaussianKernel(0).n, 0);
    EXPECT_EQ(makeGaussianKernel(-1).n, 0);
    EXPECT_EQ(makeGaussianKernel(NAN).n, 0);
}

TEST(GaussianKernel, TailIsTaperedToZero) {
    // sigma 5: the outer weights follow (n - i)^2 v^2 and fall to v^2 at the end.
    GaussianKernel g = makeGaussianKernel(5);
    ASSERT_EQ(g.n, 16);
    float last = g.weight[15], before = g.weight[14];
    // With n = 16 the ratio is (16 - 14)^2 / (16 - 15)^2 = 4.
    EXPECT_NEAR(before / last, 4.0f, 1e-3f);
}

struct BlurCase {
    int width, height;
    float sigma;
};

// Blurs a random image per case (seeds from firstSeed on) at every vector width.
template <size_t N> void expectBlursMatchReference(const BlurCase (&cases)[N], unsigned firstSeed) {
    forEachVectorWidth([&] {
        // The seed restarts for every vector width, so each width blurs the same images.
        unsigned seed = firstSeed;
        for (const BlurCase& c : cases) {
            auto image = randomImage(c.width, c.height, seed++);
            Grid expected = referenceBlur(gridOf(*image), makeGaussianKernel(c.sigma));
            GaussianBlur(*image, c.sigma);
            EXPECT_EQ(gridOf(*image), expected) << c.width << "x" << c.height << " sigma " << c.sigma;
        }
    });
}

TEST(GaussianBlur, MatchesReferenceIncludingEdges) {
    const BlurCase cases[] = {{40, 30, 1.0f}, {41, 33, 2.0f}, {70, 37, 5.0f},
                              {9, 40, 1.0f},  {40, 7, 1.0f},  {23, 19, 0.5f}};
    // The cases include lines shorter than the 3 sigma reach and the sigma 5 kernel on a 37-high
    // image.
    expectBlursMatchReference(cases, 11);
}

TEST(GaussianBlur, EveryKernelSizeAroundTheBlockWidths) {
    // Kernels of 2 to 9 weights (the small ones are specialised), lines just
    // shorter than, equal to and longer than an interior of 4, 8 or 16 samples,
    // rows narrower than a block of columns, and heights where one pass runs.
    const BlurCase cases[] = {{23, 30, 1.0f}, {24, 30, 1.0f}, {25, 30, 1.0f}, {15, 30, 1.0f}, {16, 30, 1.0f},
                              {17, 30, 1.0f}, {11, 30, 1.0f}, {12, 30, 1.0f}, {13, 30, 1.0f}, {7, 30, 1.0f},
                              {8, 30, 1.0f},  {9, 30, 1.0f},  {3, 30, 1.0f},  {4, 30, 1.0f},  {5, 30, 1.0f},
                              {40, 9, 1.0f},  {40, 8, 1.0f},  {37, 21, 0.3f}, {37, 21, 1.2f}, {37, 29, 1.5f},
                              {50, 35, 2.5f}, {33, 40, 2.0f}};
    expectBlursMatchReference(cases, 70);
}

TEST(GaussianBlur, ShortLinesAndBadSigmaStayUnchanged) {
    // Sigma 3 gives n = 10, so 2n is at least both 12 and 10 and no line is long enough; sigma 0
    // and -2 give an empty kernel.
    for (float sigma : {3.0f, 0.0f, -2.0f}) {
        auto image = randomImage(12, 10, 3);
        Grid before = gridOf(*image);
        GaussianBlur(*image, sigma);
        EXPECT_EQ(gridOf(*image), before) << sigma;
    }
}

TEST(GaussianBlur, ChildRegionAndColourChannels) {
    auto image = randomImage(40, 30, 4);
    Grid before = gridOf(*image);
    auto child = image->childOf(10, 5, 35, 28);
    // The expected result blurs the region on its own, so the child's borders act as image edges.
    Grid expected = referenceBlur(gridOf(*image, 10, 5, 35, 28), makeGaussianKernel(1.0f));
    GaussianBlur(*child, 1.0f);
    EXPECT_EQ(gridOf(*image, 10, 5, 35, 28), expected);
    // (12,4) lies one row above the child and must keep its value.
    EXPECT_EQ(image->row(4)[12], before[4][12]);

    auto colour = randomImage(30, 20, 5, ColourSet::Colour);
    Grid channels[3];
    // Each channel is blurred independently of the others.
    for (int c = 0; c < 3; ++c) channels[c] = referenceBlur(gridOf(*colour, c), makeGaussianKernel(1.0f));
    GaussianBlur(*colour, 1.0f);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(gridOf(*colour, c), channels[c]);
}

} // namespace
