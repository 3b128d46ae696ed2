#include "core/charts/ProfileWidth.h"
#include "core/charts/VectorRanges.h"

#include <gtest/gtest.h>

namespace {
// Bright background with a dark run [from, to).
Cubyte1Vect valley(int n, int from, int to, uint8_t bright = 200, uint8_t dark = 40) {
    std::vector<uint8_t> samples(size_t(n), bright);
    for (int i = from; i < to; ++i) samples[size_t(i)] = dark;
    return Cubyte1Vect(std::move(samples));
}
} // namespace

TEST(VectorRanges, SearchesFollowTheirStartingValues) {
    Cubyte1Vect bytes({255, 255, 9, 3, 3, 255});
    EXPECT_EQ(indexOfMin(bytes, -4, 99), 3);
    EXPECT_EQ(indexOfMin(bytes, 0, 2), 0); // nothing below 255
    EXPECT_EQ(indexOfMin(bytes, 4, 4), 0);
    EXPECT_EQ(minValue(bytes, 0, 2), 255);
    EXPECT_EQ(minValue(bytes, 3, 3), 255);
    EXPECT_EQ(minValue(bytes, 1, 6), 3);

    CdoubleVect d({-1, -0.5, -2, 0.0});
    EXPECT_EQ(indexOfMax(d, 1, 4), 0); // no positive sample: 0, not the range start
    CdoubleVect e({1, 4, 4, 2});
    EXPECT_EQ(indexOfMax(e, 0, 4), 1);
    EXPECT_EQ(indexOfMin(e, 1, 4), 3);

    EXPECT_DOUBLE_EQ(meanOf(bytes, 2, 3), 5.0);
    EXPECT_EQ(meanOf(bytes, 2, 0), 0.0);
    EXPECT_EQ(scanRight(bytes, 2, 200), 5);
    EXPECT_EQ(scanRight(bytes, 2, 256), 2);
    EXPECT_EQ(scanLeft(bytes, 4, 200), 1);
    EXPECT_EQ(scanLeft(bytes, 4, 256), 4);

    RangeStats round = rangeStats(bytes, 4, 2); // 4, 5, 0, 1
    EXPECT_EQ(round.count, 4);
    EXPECT_DOUBLE_EQ(round.mean, (3 + 255 * 3) / 4.0);
    EXPECT_EQ(round.smallest, 3);
    EXPECT_EQ(round.largest, 255);
    EXPECT_EQ(rangeStats(bytes, 3, 3).count, 0);
}

TEST(VectorRanges, SmoothedDerivativeAveragesWithThePreviousResult) {
    CdoubleVect v({0, 2, 6, 7, 7});
    smoothedDerivative(v);
    // D0 = 2; D1 = (4 + 2) / 2 = 3; D2 = (1 + 3) / 2 = 2; D3 = (0 + 2) / 2 = 1; D4 = 7 - 7.
    EXPECT_EQ(v.values(), (std::vector<double>{2, 3, 2, 1, 0}));
}

TEST(ProfileWidth, FindersMeasureADarkRun) {
    Cubyte1Vect p = valley(60, 25, 35);
    int start = -1, end = -1;
    int w = findWidthByThreshold(p, 0.9, start, end);
    EXPECT_EQ(start, 24);
    EXPECT_EQ(end, 35);
    EXPECT_EQ(w, 10); // end - start less 1
    // Steepest fall and rise of the smoothed derivative, which lags by a sample.
    EXPECT_EQ(findWidthByContrast(p, start, end), 10);
    EXPECT_EQ(start, 24);
    EXPECT_EQ(end, 34);
    // The second derivative's troughs lie outside the edges.
    EXPECT_EQ(findWidthByEdges(p, start, end), 13);
    EXPECT_EQ(start, 23);
    EXPECT_EQ(end, 36);
}

TEST(ProfileWidth, ShortProfilesAreNotMeasured) {
    Cubyte1Vect ten = valley(10, 4, 6);
    Cubyte1Vect five = valley(5, 2, 3);
    struct Case {
        int method;
        const Cubyte1Vect* profile;
        bool measured;
    } cases[] = {{1, &ten, false},  {0, &ten, true},   {2, &ten, true},   {3, &ten, true},
                 {0, &five, false}, {2, &five, false}, {1, &five, false}, {7, &ten, false}};
    for (const Case& c : cases) {
        int start = -5, end = -5;
        int w = findCapillaryWidth(c.method, *c.profile, 0.9, start, end);
        if (c.measured) {
            EXPECT_NE(start, -5) << c.method;
        } else {
            EXPECT_EQ(w, 0) << c.method;
            EXPECT_EQ(start, -5);
            EXPECT_EQ(end, -5);
        }
    }
}

TEST(ProfileWidth, ContrastFinderRejectsARunNoDarkerThanItsSides) {
    // The darkest sample is at the far left, so the "capillary" is the bright middle.
    std::vector<uint8_t> samples(30, 100);
    samples[0] = 0;
    for (int i = 10; i < 20; ++i) samples[size_t(i)] = 180;
    int start = 0, end = 0;
    EXPECT_EQ(findWidthByContrast(Cubyte1Vect(samples), start, end), -1);
}

TEST(ProfileWidth, ThresholdFinderGivesZeroWhenASideHasNothingToAverage) {
    // Only sample 0 reaches the mean on the left: the left side [0, 0) is empty.
    std::vector<uint8_t> samples(40, 30);
    samples[0] = 250;
    for (int i = 30; i < 40; ++i) samples[size_t(i)] = 250;
    int start = -1, end = -1;
    EXPECT_EQ(findWidthByThreshold(Cubyte1Vect(samples), 0.9, start, end), 0);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
}
