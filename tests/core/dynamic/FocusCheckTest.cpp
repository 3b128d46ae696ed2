// The focus measure, the focus check chart and the in-focus average's quality
// on a shaken video with a focus drift.

#include "FocusTestSupport.h"

#include "core/acquisition/FocusMeasure.h"
#include "core/analysis/filters/GaussianBlur.h"
#include "core/charts/ZchartDoc.h"
#include "core/dynamic/focus/AverageRuns.h"
#include "core/dynamic/focus/FocusCheckRun.h"

#include <algorithm>

namespace {
using FocusCheck = FocusFixture;

FramePtr checkerFrame(int w, int h, int cell) {
    return makeGrey(w, h, [cell](int x, int y) { return ((x / cell + y / cell) % 2) ? 180 : 60; });
}

FramePtr blurred(const CZRimage& sharp, int passes) {
    // A 3-tap mean along rows and columns, `passes` times.
    FramePtr out = makeGrey(sharp.width, sharp.height, [&](int x, int y) { return sharp.row(y)[x]; });
    for (int p = 0; p < passes; ++p) {
        FramePtr next = makeGrey(sharp.width, sharp.height, [&](int x, int y) {
            int s = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = std::clamp(x + dx, 0, sharp.width - 1),
                        yy = std::clamp(y + dy, 0, sharp.height - 1);
                    s += out->row(yy)[xx], ++n;
                }
            return s / n;
        });
        out = std::move(next);
    }
    return out;
}

TEST(FocusMeasureTest, EveryMethodRanksSharpAboveBlurred) {
    FramePtr sharp = checkerFrame(64, 48, 4);
    FramePtr soft = blurred(*sharp, 2);
    FramePtr flat = makeGrey(64, 48, [](int, int) { return 120; });
    for (int method : {FocusMethod::Laplacian, FocusMethod::Gradient, FocusMethod::Variance}) {
        FocusMeasure m;
        m.methods = method;
        const double s = m.measure(*sharp), b = m.measure(*soft), f = m.measure(*flat);
        EXPECT_GT(s, b) << "method " << method;
        EXPECT_GT(b, f) << "method " << method;
        EXPECT_EQ(f, 0.0) << "method " << method;
        EXPECT_EQ(m.value, f);
    }
}

TEST(FocusMeasureTest, HighestMethodBitWinsAndTheRectangleCounts) {
    FramePtr sharp = checkerFrame(64, 48, 4);
    FocusMeasure all;
    all.methods = FocusMethod::All;
    FocusMeasure variance;
    variance.methods = FocusMethod::Variance;
    EXPECT_EQ(all.measure(*sharp), variance.measure(*sharp));

    // Sharp on the left half only: a rectangle there measures more than the centred box.
    FramePtr half =
        makeGrey(64, 48, [](int x, int y) { return x < 32 ? (((x / 2 + y / 2) % 2) ? 200 : 40) : 120; });
    FocusMeasure left;
    left.rect = {0, 0, 30, 48};
    FocusMeasure centred;
    EXPECT_GT(left.measure(*half), centred.measure(*half));
    FocusMeasure outside;
    outside.rect = {100, 100, 120, 120};
    EXPECT_EQ(outside.measure(*half), 0.0) << "a rectangle off the picture measures nothing";
    CZRimage empty;
    EXPECT_EQ(centred.measure(empty), 0.0);
}

TEST(FocusMeasureTest, NoiseThresholdIgnoresSmallSteps) {
    FramePtr ripple = makeGrey(64, 48, [](int x, int) { return 100 + (x % 2); });
    FocusMeasure m;
    m.methods = FocusMethod::Gradient;
    m.threshold = 0;
    EXPECT_GT(m.measure(*ripple), 0.0);
    m.threshold = 1;
    EXPECT_EQ(m.measure(*ripple), 0.0);
}

TEST_F(FocusCheck, FiveTracesOverEveryFrameInSeconds) {
    std::vector<FramePtr> frames;
    std::vector<std::pair<int, int>> offsets;
    FramePtr sharp = checkerFrame(64, 48, 4);
    for (int i = 0; i < 100; ++i) {
        frames.push_back(blurred(*sharp, i % 3));
        offsets.emplace_back(i % 5, -(i % 7));
    }
    auto doc = docOf("check.mve", frames, offsets);
    doc->fps = 25;
    auto run = doc->focusCheckRun();
    ASSERT_TRUE(run && run->runAll());
    auto chart = run->takeResult();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetTitle(), doc->GetTitle() + " Focus check");
    ASSERT_EQ(chart->traceCount(), 5u);
    const char* names[] = {"focus1", "focus2", "focus3", "x", "y"};
    for (size_t t = 0; t < 5; ++t) {
        const ZRTrace& trace = *chart->trace(t);
        EXPECT_EQ(trace.name, names[t]);
        ASSERT_EQ(trace.size(), 100u);
        EXPECT_EQ(trace.xUnits, "secs");
        EXPECT_DOUBLE_EQ(trace.xOf(0), 0.0);
        EXPECT_NEAR(trace.xOf(99), 3.96, 1e-12);
    }
    EXPECT_EQ(chart->trace(0)->yUnits, "focus");
    for (uint32_t i : {0u, 1u, 2u, 50u}) {
        EXPECT_EQ(chart->trace(3)->vector->getDouble(i), double(i % 5));
        EXPECT_EQ(chart->trace(4)->vector->getDouble(i), -double(i % 7));
    }
    for (size_t t = 0; t < 3; ++t)
        EXPECT_GT(chart->trace(t)->vector->getDouble(0), chart->trace(t)->vector->getDouble(2)) << names[t];
    EXPECT_EQ(doc->currentFrame(), 0);
}

TEST_F(FocusCheck, StartsAtTheRangeAndMeasuresInsideTheRoi) {
    std::vector<FramePtr> frames;
    FramePtr sharp = checkerFrame(64, 48, 4);
    for (int i = 0; i < 6; ++i) frames.push_back(sharp->width ? blurred(*sharp, 0) : nullptr);
    auto doc = docOf("roi.mve", frames);
    doc->fps = 0; // an unknown rate must not divide by zero
    doc->rangeFirst = 3;
    auto run = doc->focusCheckRun();
    ASSERT_TRUE(run && run->runAll());
    auto chart = run->takeResult();
    EXPECT_EQ(chart->trace(0)->vector->getDouble(2), 0.0) << "before the range";
    EXPECT_GT(chart->trace(0)->vector->getDouble(3), 0.0);
    EXPECT_GT(chart->trace(0)->vector->getDouble(5), 0.0);
    EXPECT_EQ(chart->trace(0)->xStep, 1.0);
}

// ---- quality -------------------------------------------------------------------

TEST_F(FocusCheck, InFocusAverageIsSharperThanThePlainAverageAndMostFrames) {
    SynthVideoParams p;
    p.frames = 60;
    p.width = 320;
    p.height = 240;
    p.shake = 3;
    p.focusDrift = true;
    p.noise = 2;
    p.seed = 7;
    // Still cells: flowing ones would blur any average, sharp frames or not.
    p.flow = 0;
    SynthVideo video;
    auto doc = synthDoc("drift.mve", p, video);
    auto plainRun = doc->averageRun();
    ASSERT_TRUE(plainRun->runAll());
    auto plain = plainRun->takeResult();
    // Every picture is measured on the same part of the scene: the centre of
    // frame 0 (the averages and the frames lie at their offsets).
    FocusMeasure measure;
    measure.loadSettings();
    measure.rect = {p.width / 4, p.height / 4, p.width * 3 / 4, p.height * 3 / 4};
    const double whole = measure.measure(*plain->image);
    std::vector<double> single;
    for (int i = 0; i < p.frames; ++i) single.push_back(measure.measure(*doc->movie->selectImage(i)));
    std::sort(single.begin(), single.end());
    // The focus measure counts pixel noise as detail, and an average of a few
    // frames has less of it than any single frame: the sharp frames at the
    // ends of the drift score a little above their average, so the average is
    // held to beat three quarters of the frames.
    const double threeQuarters = single[single.size() * 3 / 4];
    // Half-frame cells (divs 2), then finer ones.
    for (int divs : {2, 5}) {
        auto focusRun = doc->inFocusAverageRun(divs);
        ASSERT_TRUE(focusRun->runAll());
        auto inFocus = focusRun->takeResult();
        ASSERT_TRUE(inFocus);
        const double averaged = measure.measure(*inFocus->image);
        std::printf("focus (method %d), divs %d: in-focus average %.2f from %zu frames, plain average %.2f, "
                    "single frames %.2f .. %.2f (75th percentile %.2f)\n",
                    measure.methods, divs, averaged, focusRun->chosen().size(), whole, single.front(),
                    single.back(), threeQuarters);
        EXPECT_GT(averaged, whole) << "divs " << divs;
        if (divs == 2) {
            EXPECT_GT(averaged, threeQuarters);
        }
    }
}
} // namespace
