// Velocities of streaks at known speeds in both directions, with a gap that
// makes every correlated shift at least 10 points, and a Hough range that
// starts at half the speed.

#include "LineScanTestSupport.h"

#include "core/synth/SynthStreaks.h"

#include <algorithm>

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

} // namespace
