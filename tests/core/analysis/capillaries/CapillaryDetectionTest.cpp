// The image operations of capillary detection on small fixtures, each against
// the rule it implements.

#include "core/analysis/capillaries/CapillaryDetection.h"
#include "core/analysis/capillaries/ApexFilter.h"
#include "core/analysis/capillaries/FindBlobs.h"
#include "core/analysis/capillaries/IntermeansThreshold.h"
#include "core/image/CZRchildimage.h"
#include "core/synth/SynthScene.h"
#include "support/VectorWidths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
// Fills w bytes of each row, one byte per pixel, since the image is grey.
std::unique_ptr<CZRimage> greyImage(int w, int h, uint8_t fill) {
    auto image = std::make_unique<CZRimage>(w, h, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < h; ++y) std::fill_n(image->row(y), w, fill);
    return image;
}

// Half-open rectangle: columns x0..x1-1 and rows y0..y1-1. For example (5,5,15,25) covers 10 by 20
// = 200 pixels.
void fillRect(CZRimage& image, int x0, int y0, int x1, int y1, uint8_t value) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) image.row(y)[x] = value;
}

// The apex filter straight from its definition, pixel by pixel.
void apexReference(CZRimage& region, const ApexKernel& k, double factor, int offset) {
    // Taps read from an unfiltered copy, so each output uses the original neighbours and not
    // pixels already rewritten in this pass.
    CZRimage copy;
    copy.copyFrom(region);
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x) {
            // s is the weighted sum and w is the sum of only those weights whose taps fell inside
            // the region, so a cut kernel is judged by its remaining weight.
            int64_t s = 0, w = 0;
            for (int j = -k.half; j <= k.half; ++j)
                for (int i = -k.half; i <= k.half; ++i) {
                    const int px = x + i, py = y + j;
                    // The bounds are the region's, not its parent's: taps beyond the child's edges
                    // are skipped even where the parent has pixels.
                    if (px < 0 || py < 0 || px >= region.width || py >= region.height) continue;
                    // 64-bit arithmetic keeps a sum of 29 by 29 products of weight and byte well
                    // clear of overflow.
                    s += int64_t(k.at(i, j)) * copy.row(py)[px];
                    w += k.at(i, j);
                }
            region.row(y)[x] = apexResult(s, w, factor, offset);
        }
}

TEST(ApexFilter, KernelFollowsTheGaussianRule) {
    ProcessingArgs args;
    ApexKernel k = makeApexKernel(args);
    // With default arguments the kernel reaches 14 pixels each way, 29 taps per side.
    ASSERT_EQ(k.half, 14);
    EXPECT_EQ(k.at(0, 0), -1000); // trunc(gpeak - ggain)
    // spread is 0.7079664 times the half width. At (14,-3) the squared distance is 196+9 = 205.
    const double spread = 0.7079664 * 14;
    EXPECT_EQ(k.at(14, -3), int(1000 - 2000 * std::exp(-(196.0 + 9) / (2 * spread * spread))));
    // The weight depends only on i squared plus j squared: (3,5) and (-5,-3) both give 34.
    EXPECT_EQ(k.at(3, 5), k.at(-5, -3));
}

TEST(ApexFilter, MatchesTheDirectSumIncludingCutKernelsAtTheEdges) {
    SynthRandom random(7);
    auto parentOwner = greyImage(90, 70, 0);
    CZRimage& parent = *parentOwner;
    for (int y = 0; y < parent.height; ++y)
        for (int x = 0; x < parent.width; ++x) parent.row(y)[x] = uint8_t(random.next() >> 56);
    // The whole comparison is repeated for each setting forEachVectorWidth runs it under.
    forEachVectorWidth([&] {
        // Three kernel widths, from the widest down to a single tap.
        for (int apexw : {29, 7, 1}) {
            ProcessingArgs args;
            args.apexw = apexw;
            CZRimage fast, slow;
            fast.copyFrom(parent);
            slow.copyFrom(parent);
            // A region inside a larger picture: its own edges cut the kernel.
            auto fastChild = fast.childOf(5, 9, 80, 61);
            // Both copies get the same 75 by 52 child starting at (5,9).
            auto slowChild = slow.childOf(5, 9, 80, 61);
            ApexFilter(*fastChild, args);
            apexReference(*slowChild, makeApexKernel(args), args.apexfactor, args.apexoffset);
            // Whole parent rows are compared, so pixels outside the child must also come out
            // identical (unchanged in both).
            for (int y = 0; y < parent.height; ++y)
                ASSERT_TRUE(std::equal(fast.row(y), fast.row(y) + parent.width, slow.row(y)))
                    << "apexw " << apexw << " row " << y;
        }
    });
}

TEST(ApexFilter, ResultRuleHandlesAZeroWeightSum) {
    EXPECT_EQ(apexResult(1000, -1000, 0.5, 128), 127); // -0.5 + 128
    // With a zero weight sum only the sign of s decides: positive gives 255, negative gives 0, and
    // zero gives the offset.
    EXPECT_EQ(apexResult(5, 0, 0.5, 128), 255);
    EXPECT_EQ(apexResult(-5, 0, 0.5, 128), 0);
    EXPECT_EQ(apexResult(0, 0, 0.5, 128), 128);
    // A huge factor saturates at 255 rather than overflowing the byte.
    EXPECT_EQ(apexResult(1, 1, 1e300, 0), 255);
}

TEST(IntermeansThreshold, ConvergesBetweenTwoLevelsAndFallsBackToTheMean) {
    GreyHistogram twoLevels{};
    twoLevels[40] = 100;
    twoLevels[200] = 300;
    // mean 160; below: 40 -> 20, above: 200 -> 100; t' = 120, then stays.
    ThresholdResult r = intermeansOfHistogram(twoLevels);
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.threshold, 120);

    // A single grey level leaves one side empty. The result is not converged, and the threshold
    // falls back to the mean, 77.
    GreyHistogram uniform{};
    uniform[77] = 50;
    r = intermeansOfHistogram(uniform);
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.threshold, 77);

    // An empty histogram also reports no convergence.
    EXPECT_FALSE(intermeansOfHistogram(GreyHistogram{}).converged);
}

// Zeroes uw1 and uw2; every FindBlobs test below uses these arguments.
ProcessingArgs noFlattening() {
    ProcessingArgs args;
    args.uw1 = args.uw2 = 0;
    return args;
}

TEST(FindBlobs, KeepsBlobsFromUminAndFillsHoles) {
    auto imageOwner = greyImage(120, 60, 200);
    CZRimage& image = *imageOwner;
    fillRect(image, 5, 5, 15, 25, 10);  // 200 pixels: kept
    fillRect(image, 25, 5, 35, 25, 10); // 199 pixels: dropped
    // Turning one corner pixel back to background leaves this 10 by 20 rectangle one pixel short
    // of the first.
    image.row(24)[34] = 200;
    fillRect(image, 50, 10, 80, 40, 10); // a ring 30 x 30 with a 10 x 10 hole
    fillRect(image, 60, 20, 70, 30, 200);
    std::vector<Blob> blobs;
    // Threshold 128 puts the value-10 pixels on the dark side and the 200 background on the other.
    ASSERT_EQ(FindBlobs(image, blobs, 128, noFlattening()), 2);
    EXPECT_EQ(blobs[0].area, 200);
    // Columns 5..14 average 9.5 and rows 5..24 average 14.5.
    EXPECT_DOUBLE_EQ(blobs[0].x, 9.5);
    EXPECT_DOUBLE_EQ(blobs[0].y, 14.5);
    // 900 is the full 30 by 30 square: the 800 ring pixels plus the 100 filled hole pixels.
    EXPECT_EQ(blobs[1].area, 900);
    // Columns 50..79 average 64.5.
    EXPECT_DOUBLE_EQ(blobs[1].x, 64.5);
    // The label image: accepted blobs black (holes included), the rest white.
    EXPECT_EQ(image.row(10)[10], 0);
    EXPECT_EQ(image.row(10)[30], 255);
    EXPECT_EQ(image.row(25)[65], 0);
    EXPECT_EQ(image.row(50)[100], 255);
}

TEST(FindBlobs, CollectsMoreThan255BlobsAndGivesCentroidsInTheImagesOwnPixels) {
    // A 410 by 330 image holding a 20 by 16 grid of 15 by 15 black squares (225 pixels each)
    // spaced 20 apart.
    auto imageOwner = greyImage(20 * 20 + 10, 20 * 16 + 10, 220);
    CZRimage& image = *imageOwner;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 20; ++col)
            fillRect(image, 10 + col * 20, 10 + row * 20, 25 + col * 20, 25 + row * 20, 0);
    std::vector<Blob> blobs;
    // 320 blobs is more than a byte of labels can number.
    EXPECT_EQ(FindBlobs(image, blobs, 100, noFlattening()), 320);
    EXPECT_EQ(blobs.size(), 320u);

    auto parentOwner = greyImage(100, 100, 220);
    CZRimage& parent = *parentOwner;
    fillRect(parent, 40, 40, 60, 60, 0);
    // The child runs from (30,20). The square at 40..59 becomes columns 10..29 and rows 20..39 in
    // the child, giving centroid 19.5 and 29.5.
    auto child = parent.childOf(30, 20, 90, 90);
    ASSERT_EQ(FindBlobs(*child, blobs, 100, noFlattening()), 1);
    EXPECT_DOUBLE_EQ(blobs[0].x, 19.5);
    EXPECT_DOUBLE_EQ(blobs[0].y, 29.5);
}

TEST(FindBlobs, FieldImagesCountDoubleAndAutomaticThresholdFindsDarkBlobs) {
    CZRimage field(60, 60, 0, FieldMode::FirstField, ColourSet::Grey); // 30 stored rows
    for (int y = 0; y < field.height; ++y) std::fill_n(field.row(y), field.width, uint8_t(200));
    fillRect(field, 10, 5, 20, 15, 30); // 100 stored pixels: size 200
    std::vector<Blob> blobs;
    // A threshold of 0 asks FindBlobs to choose its own threshold.
    ASSERT_EQ(FindBlobs(field, blobs, 0, noFlattening()), 1);
    EXPECT_EQ(blobs[0].area, 200);
}

TEST(CircleForBlob, HorizontalDiameterUnlessItCrossesTheLeftEdge) {
    const double r = 10; // area pi * r^2
    // lround(pi*100) gives area 314, so ri is about 9.9975. Inside: x runs from int(20.70) = 20 to
    // 20+int(19.995) = 39, at row 40.
    Blob inside{int32_t(std::lround(std::numbers::pi * r * r)), 30.7, 40.2};
    const double ri = std::sqrt(inside.area / std::numbers::pi);
    EXPECT_EQ(circleForBlob(inside), (CircleSpan{int(30.7 - ri), 40, int(30.7 - ri) + int(2 * ri), 40}));
    Blob nearEdge{inside.area, 6.5, 40.2};
    // 6.5 - ri is below 0, so the span turns vertical at x 6, from int(30.20) = 30 to
    // int(30+19.995) = 49.
    EXPECT_EQ(circleForBlob(nearEdge), (CircleSpan{6, int(40.2 - ri), 6, int(int(40.2 - ri) + 2 * ri)}));
    Blob nearCorner{inside.area, 6.5, 3.0};
    // Near the corner 3.0 - ri is also negative, so the vertical span starts at row 0 and ends at
    // int(2*ri) = 19.
    EXPECT_EQ(circleForBlob(nearCorner), (CircleSpan{6, 0, 6, int(2 * ri)}));
}

TEST(DensityReport, AreaInSquareMillimetresAndResultText) {
    // 1000 by 1000 pixels at scale 1.0 by 1.0 give an area of 1.0, so 25 marks give a density of
    // 25.
    DensityReport r = densityReport(25, 1000, 1000, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(r.area, 1.0);
    EXPECT_EQ(r.resultText, " 25.000, capillary density,   1.000, area");
    r = densityReport(3, 640, 480, 2.0, 2.0);
    // 640*480*2*2 = 1,228,800 scaled square units, reported as 1.2288 area.
    EXPECT_NEAR(r.density, 3 / 1.2288, 1e-12);
    // A zero count gives no result text at all.
    EXPECT_TRUE(densityReport(0, 100, 100, 1, 1).resultText.empty());
}

TEST(DetectCapillaries, FindsDarkDiscsInARegionAndLeavesTheRestOfThePicture) {
    auto imageOwner = greyImage(400, 300, 180);
    CZRimage& image = *imageOwner;
    // Three dark discs of radius 12 (value 60) on a 180 background.
    for (auto [x, y] : {std::pair{100, 100}, {250, 120}, {160, 220}})
        for (int py = y - 12; py <= y + 12; ++py)
            for (int px = x - 12; px <= x + 12; ++px)
                if ((px - x) * (px - x) + (py - y) * (py - y) <= 144) image.row(py)[px] = 60;
    fillRect(image, 350, 250, 370, 270, 40); // outside the region
    DetectionResult r = detectCapillaries(image, {20, 20, 330, 280}, ProcessingArgs{});
    ASSERT_EQ(r.blobs.size(), 3u);
    for (const Blob& b : r.blobs) {
        // A detection counts as correct within 3 pixels of any disc centre.
        const bool near = std::hypot(b.x - 100, b.y - 100) < 3 || std::hypot(b.x - 250, b.y - 120) < 3 ||
                          std::hypot(b.x - 160, b.y - 220) < 3;
        EXPECT_TRUE(near) << b.x << "," << b.y;
    }
    EXPECT_EQ(r.circles.size(), 3u);
    // The square outside the region keeps its value 40, so only the region is processed.
    EXPECT_EQ(image.row(260)[360], 40);
}
} // namespace
