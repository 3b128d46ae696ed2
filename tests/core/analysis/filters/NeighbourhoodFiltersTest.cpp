/*
 * Compares each neighbourhood filter with a per-pixel reference, on whole images and on child
 * regions, at every vector width. The filters are 3x3 convolution, modified Laplacian, the L3/U3
 * rank filters, Min3x3, MLULU and SumModifiedLaplacian. The references treat the border in
 * different ways: convolution reads clamped (replicated) pixels, ML puts the centre pixel in place
 * of a missing neighbour, and the rank filters skip pixels outside the grid. The helpers at,
 * inside and perPixel supply those rules.
 */
#include "core/analysis/filters/FocusMeasures.h"
#include "core/analysis/filters/Kernel3x3.h"
#include "core/analysis/filters/RankFilters.h"

#include "FilterTestImages.h"
#include "core/analysis/filters/BoxFilter.h"
#include "support/VectorWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// A pixel with edge replication: the nearest pixel of the grid.
int at(const Grid& g, int x, int y) {
    int h = int(g.size()), w = int(g[0].size());
    // Clamping makes, for example, (-1, 0) read pixel (0, 0).
    return g[size_t(std::clamp(y, 0, h - 1))][size_t(std::clamp(x, 0, w - 1))];
}
bool inside(const Grid& g, int x, int y) {
    return x >= 0 && y >= 0 && y < int(g.size()) && x < int(g[0].size());
}

Grid perPixel(const Grid& g, const std::function<int(int, int)>& f) {
    // The copy only gives the output its shape; every pixel is overwritten.
    Grid out = g;
    for (int y = 0; y < int(g.size()); ++y)
        for (int x = 0; x < int(g[0].size()); ++x) out[size_t(y)][size_t(x)] = f(x, y);
    return out;
}

Grid referenceConvolve(const Grid& g, const Kernel3x3Weights& k, double factor, int offset) {
    return perPixel(g, [&](int x, int y) {
        long long sum = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                sum += (long long)k[size_t((j + 1) * 3 + i + 1)] * at(g, x + i, y + j);
        double v = double(sum) * factor + offset;
        // The sum is kept in 64 bits, then scaled, offset, clamped to 0..255 and truncated.
        return v <= 0 ? 0 : v >= 255 ? 255 : int(v);
    });
}

Grid referenceML(const Grid& g) {
    return perPixel(g, [&](int x, int y) {
        int p = at(g, x, y);
        auto n = [&](int i, int j) { return inside(g, x + i, y + j) ? at(g, x + i, y + j) : p; };
        // A neighbour outside the grid counts as p, so at a border its side adds nothing to that
        // term; the total is capped at 255.
        return std::min(255, std::abs(2 * p - n(-1, 0) - n(1, 0)) + std::abs(2 * p - n(0, -1) - n(0, 1)));
    });
}

// Lower: the largest block minimum; otherwise the smallest block maximum.
Grid referenceL3U3(const Grid& g, bool lower) {
    // The pixel belongs to four 2x2 blocks; pixels of a block that fall outside the grid are left
    // out of its min or max.
    return perPixel(g, [&](int x, int y) {
        int best = lower ? 0 : 255;
        for (int bx : {x - 1, x})
            for (int by : {y - 1, y}) {
                int m = lower ? 255 : 0;
                for (int i = bx; i <= bx + 1; ++i)
                    for (int j = by; j <= by + 1; ++j)
                        if (inside(g, i, j)) m = lower ? std::min(m, at(g, i, j)) : std::max(m, at(g, i, j));
                best = lower ? std::max(best, m) : std::min(best, m);
            }
        return best;
    });
}

Grid referenceMin3x3(const Grid& g) {
    return perPixel(g, [&](int x, int y) {
        // Pixels outside the grid are left out, so a corner takes the minimum of four pixels.
        int m = 255;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (inside(g, x + i, y + j)) m = std::min(m, at(g, x + i, y + j));
        return m;
    });
}

TEST(Convolve3x3, MatchesReferenceForKernelsFactorsAndOffsets) {
    struct Case {
        Kernel3x3Weights k;
        double factor;
        int offset;
    } cases[] = {
        {LaplacianWeights, 1.0, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.02, 3},      // asymmetric: catches a flipped kernel
        {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1.0, -10}, // sharpen
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 1.0 / 9, 0},
        {{0, 0, 0, 0, 1, 0, 0, 0, 0}, -1.0, 255},
        {{2000000000, 0, 0, 0, -2000000000, 0, 0, 0, 7}, 1e-9, 100}, // sums beyond 32 bits
    };
    // The seed lives outside the lambda, so each vector width gets new images.
    unsigned seed = 21;
    forEachVectorWidth([&] {
        for (const Case& c : cases)
            for (auto [w, h] : {std::pair{17, 13}, std::pair{37, 5}, std::pair{1, 6}, std::pair{6, 1}}) {
                auto image = randomImage(w, h, seed++);
                Grid expected = referenceConvolve(gridOf(*image), c.k, c.factor, c.offset);
                Convolve3x3(*image, c.k, c.factor, c.offset);
                EXPECT_EQ(gridOf(*image), expected) << c.k[0] << " " << c.factor << " " << w << "x" << h;
            }
    });
}

// The identity kernel must return the image exactly, and a flat image must give 0 everywhere under
// Laplacian.
TEST(Convolve3x3, IdentityAndUniformLaplacian) {
    auto image = randomImage(11, 9, 2);
    Grid before = gridOf(*image);
    Convolve3x3(*image, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1.0, 0);
    EXPECT_EQ(gridOf(*image), before);
    auto flat = uniformImage(8, 8, 90);
    Laplacian(*flat);
    EXPECT_EQ(gridOf(*flat), gridOf(*uniformImage(8, 8, 0)));
}

TEST(NeighbourhoodFilters, MatchReferencesOnRegionsAndEdges) {
    struct Case {
        const char* name;
        void (*run)(CZRimage&);
        Grid (*reference)(const Grid&);
    } cases[] = {
        {"ML", ModifiedLaplacian, referenceML},
        {"L3", LowerL3, [](const Grid& g) { return referenceL3U3(g, true); }},
        {"U3", UpperU3, [](const Grid& g) { return referenceL3U3(g, false); }},
        {"Min3x3", Min3x3, referenceMin3x3},
        {"MLULU", MLULU,
         [](const Grid& g) {
             // MLULU is checked as ML followed by L3, U3, L3 and U3 in that order.
             return referenceL3U3(
                 referenceL3U3(referenceL3U3(referenceL3U3(referenceML(g), true), false), true), false);
         }},
    };
    unsigned seed = 40;
    forEachVectorWidth([&] {
        for (const Case& c : cases) {
            auto whole = randomImage(19, 14, seed++);
            Grid expected = c.reference(gridOf(*whole));
            c.run(*whole);
            EXPECT_EQ(gridOf(*whole), expected) << c.name;

            auto image = randomImage(24, 20, seed++);
            Grid before = gridOf(*image);
            // The region's reference is computed on the region alone, so its borders behave as
            // image edges.
            Grid region = c.reference(gridOf(*image, 3, 2, 20, 17));
            auto child = image->childOf(3, 2, 20, 17);
            c.run(*child);
            EXPECT_EQ(gridOf(*image, 3, 2, 20, 17), region) << c.name << " ROI";
            // (5,1) is just above the child and (20,10) just right of it; both must keep their
            // values.
            EXPECT_EQ(image->row(1)[5], before[1][5]) << c.name;
            EXPECT_EQ(image->row(10)[20], before[10][20]) << c.name;
        }
    });
}

TEST(SumModifiedLaplacian, IsTheLowPassOfTheModifiedLaplacian) {
    auto image = randomImage(21, 16, 7);
    // The same seed builds an identical image, which then takes the two-step path.
    auto expected = randomImage(21, 16, 7);
    ModifiedLaplacian(*expected);
    BoxFilter(*expected, false, 5);
    SumModifiedLaplacian(*image, 5);
    // SumModifiedLaplacian with window 5 must equal ModifiedLaplacian followed by BoxFilter with
    // the same window.
    EXPECT_EQ(gridOf(*image), gridOf(*expected));

    auto big = randomImage(10, 8, 8);
    Grid before = gridOf(*big);
    // A window of 9 on a 10x8 image leaves the image unchanged.
    SumModifiedLaplacian(*big, 9);
    EXPECT_EQ(gridOf(*big), before);
}

} // namespace
