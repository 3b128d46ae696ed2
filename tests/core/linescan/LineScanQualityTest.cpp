// Velocities of streaks at known speeds in both directions, with a gap that
// makes every correlated shift at least 10 points, and a Hough range that
// starts at half the speed.

#include "LineScanTestSupport.h"

#include "core/synth/SynthStreaks.h"
#include "core/synth/SynthVideo.h"

#include <algorithm>
#include <cmath>

namespace {

struct Quality {
    double median = 0, accepted = 0;
};

Quality summarise(const std::vector<double>& v, size_t skip) {
    std::vector<double> ok;
    for (size_t i = skip; i < v.size(); ++i)
        if (v[i] != -1.0) ok.push_back(v[i]);
    if (ok.empty()) return {};
    std::nth_element(ok.begin(), ok.begin() + ptrdiff_t(ok.size() / 2), ok.end());
    return {ok[ok.size() / 2], double(ok.size()) / double(v.size() - skip)};
}

struct LineScanQuality : LineScanFixture {};

TEST_F(LineScanQuality, CorrelationAndHoughWithinFivePercent) {
    const double fps = 25;
    for (double speed : {0.1, 1.0, 3.0, 30.0, -0.1, -1.0, -3.0, -30.0}) {
        const int gap = std::max(1, int(std::ceil(10 / std::fabs(speed))));
        const int rows = gap + 150;
        SynthStreaks streaks;
        ASSERT_TRUE(streaks.start({7, 256, rows, speed, 2}));
        ZlineScanDoc doc;
        doc.quiet = true;
        doc.pointsToSample = rows;
        doc.gap = gap;
        doc.showCbvVCoef = 0;
        doc.doHough = 1;
        doc.houghMin = 0.5 * std::fabs(speed) * fps;
        int owner = 0;
        std::string error;
        ASSERT_TRUE(doc.setupScan(&owner, rowLine(0, 256), fps, false, error));
        CZRimage frame;
        for (int t = 0; t < rows; ++t) {
            streaks.frame(t, frame);
            doc.addFrame(&owner, frame);
        }
        doc.afterRows();
        const double truth = speed * fps;
        const Quality correlation = summarise(doc.velocities(), size_t(gap));
        EXPECT_NEAR(correlation.median, truth, std::fabs(truth) * 0.05) << speed;
        EXPECT_GT(correlation.accepted, 0.8) << speed;
        std::vector<double> hough;
        for (const ScanSegment& s : doc.manualLines) hough.push_back(s.velocity());
        EXPECT_NEAR(summarise(hough, 0).median, truth, std::fabs(truth) * 0.05) << speed;
    }
}

// The default settings on the straight limbs of a synthetic flow video:
// smoothing along the distance lowers each sharp streak's peak, which must
// still count as a streak. The streaks are plasma gaps of varied length in a
// dark column, several points wide: the Hough segments spread round the
// streak's angle and their median is held to 10 %, the correlation to 5 %.
TEST_F(LineScanQuality, HoughWithDefaultSettingsFindsTheStreaksOfAFlowVideo) {
    const double fps = 30;
    SynthVideo video;
    ASSERT_TRUE(video.start({.seed = 3, .frames = 150, .width = 320, .height = 240, .flow = 3}));
    std::vector<CZRimage> frames(150);
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(video.renderFrame(i, frames[size_t(i)]));
    int measured = 0;
    for (const SynthLoopTruth& loop : video.loops()) {
        if (loop.stopped || loop.centreLine.size() < 40) continue;
        // Up the first limb: the line's end lies in the direction of the listed points.
        const auto [x0, y0] = loop.centreLine[0];
        const auto [x1, y1] = loop.centreLine[30];
        ZlineScanDoc doc;
        doc.quiet = true;
        doc.OnNewDocument();
        doc.pointsToSample = 150;
        doc.showCbvVCoef = 0;
        doc.doHough = 1;
        int owner = 0;
        std::string error;
        ScanLine line;
        line.x0 = std::round(x0), line.y0 = std::round(y0), line.x1 = std::round(x1),
        line.y1 = std::round(y1);
        ASSERT_TRUE(doc.setupScan(&owner, line, fps, false, error)) << error;
        for (const CZRimage& frame : frames) doc.addFrame(&owner, frame);
        doc.afterRows();
        std::vector<double> hough;
        for (const ScanSegment& s : doc.manualLines) hough.push_back(s.velocity());
        const double truth = loop.direction * loop.speed * fps;
        // Below the default lowest velocity (50 per second) the range does not reach.
        if (std::fabs(truth) < 60) continue;
        ASSERT_FALSE(hough.empty()) << truth;
        EXPECT_NEAR(summarise(hough, 0).median, truth, std::fabs(truth) * 0.1);
        EXPECT_NEAR(summarise(doc.velocities(), 0).median, truth, std::fabs(truth) * 0.05);
        ++measured;
    }
    EXPECT_GE(measured, 3);
}

} // namespace
