// Widths over time, the flying-spot values and line scans from a video.

#include "FocusTestSupport.h"

#include "core/charts/ZchartDoc.h"
#include "core/dimensions/CDimList.h"
#include "core/dynamic/widths/AllWidthsVelocities.h"
#include "core/dynamic/widths/WidthRuns.h"
#include "core/linescan/ZlineScanDoc.h"

#include <cmath>
#include <numbers>

namespace {
using Widths = FocusFixture;

// Adds a dimension at the first point, adds the end point to it through the index that Add
// returns, then recalculates it before any run reads it.
void addLine(CDidoRedDoc& doc, int x0, int y0, int x1, int y1) {
    CDimList& list = doc.currentDimList();
    const int i = list.Add(DimPoint{x0, y0}, 0);
    list.at(i)->AddPoint(DimPoint{x1, y1});
    list.at(i)->Recalc();
}

// A dark vertical band of `width` pixels centred at x = 32 on a bright
// background, or no band at all for width 0.
FramePtr bandFrame(int width) {
    // |2x − 64| < width keeps x strictly between 32 − width/2 and 32 + width/2, so width 10
    // darkens columns 28 to 36 (9 pixels) and width 8 darkens 29 to 35 (7 pixels). This is why the
    // width checks allow about one pixel either way.
    return makeGrey(64, 48, [width](int x, int) { return std::abs(2 * x - 64) < width ? 60 : 200; });
}

// Returns null when the document gives no run or when the run fails, so callers can test the chart
// pointer alone.
std::unique_ptr<ZchartDoc> widthsChart(CDidoRedDoc& doc) {
    auto run = doc.widthsRun();
    if (!run || !run->runAll()) return nullptr;
    return run->takeResult();
}

TEST_F(Widths, ChartHoldsOneTraceOfEveryFramePerDimension) {
    std::vector<FramePtr> frames;
    // Band widths cycle 8, 10, 12 by i % 3; for example, frame 5 gets 8 + 2 × 2 = 12. Frame 4 has
    // no band.
    for (int i = 0; i < 10; ++i) frames.push_back(bandFrame(i == 4 ? 0 : 8 + (i % 3) * 2));
    auto doc = docOf("bands.mve", frames);
    doc->fps = 25;
    addLine(*doc, 10, 10, 54, 10);
    addLine(*doc, 10, 30, 54, 30);
    auto chart = widthsChart(*doc);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetTitle(), doc->GetTitle() + " Capillary Widths v time");
    ASSERT_EQ(chart->traceCount(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        const ZRTrace& trace = *chart->trace(t);
        EXPECT_EQ(trace.name, std::to_string(t + 1));
        ASSERT_EQ(trace.size(), 10u);
        // Sample times are frame / fps, so the last of 10 samples at 25 fps lies at 0.36 s.
        EXPECT_DOUBLE_EQ(trace.xOf(9), 9 / 25.0);
        EXPECT_EQ(trace.xUnits, "secs");
        EXPECT_EQ(trace.yUnits, doc->userUnits);
        // A frame with no band gives −1 rather than a width.
        EXPECT_EQ(trace.vector->getDouble(4), -1.0) << "no capillary in frame 4";
        for (uint32_t k : {0u, 1u, 2u, 5u})
            EXPECT_NEAR(trace.vector->getDouble(k), 8 + (k % 3) * 2, 1.0) << "frame " << k;
    }
    // The run must hand the current frame back as it found it.
    EXPECT_EQ(doc->currentFrame(), 0);
}

TEST_F(Widths, LinesFollowTheFramesOffsetsAndCalibration) {
    // The band moves right by the frame's offset: placed at its offset it stays put.
    std::vector<FramePtr> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(bandFrame(10));
    // The third argument gives each frame's offset. The band is drawn at the same frame position
    // every time, so the line in canvas coordinates meets it shifted by that offset.
    auto doc = docOf("moving.mve", frames, {{0, 0}, {7, 3}, {-5, -2}});
    doc->xScale = 0.5;
    doc->yScale = 0.5;
    doc->calibrated = 1;
    addLine(*doc, 14, 20, 50, 20);
    auto chart = widthsChart(*doc);
    ASSERT_TRUE(chart);
    // A 10-pixel band spans 9 pixels, and at a calibrated scale of 0.5 that is 4.5, within 0.5 of
    // 5.
    for (uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(chart->trace(0)->vector->getDouble(k), 5.0, 0.5) << k;
}

TEST_F(Widths, RangeStartsTheSamplesAndNeedsADimension) {
    std::vector<FramePtr> frames;
    for (int i = 0; i < 6; ++i) frames.push_back(bandFrame(i < 3 ? 6 : 12));
    auto doc = docOf("range.mve", frames);
    EXPECT_FALSE(widthsChart(*doc)) << "no dimension";
    // Without a dimension the run is refused, and the last message shown says so.
    EXPECT_EQ(textPrompts.messagesShown.back(), WidthText::NoDimensions);
    addLine(*doc, 10, 10, 54, 10);
    ASSERT_TRUE(doc->setRange(3, 5));
    auto run = doc->widthsRun();
    ASSERT_TRUE(run->runAll());
    // setRange(3, 5) yields two samples, frames 3 and 4, where the band is 12 wide.
    EXPECT_EQ(run->samples(), 2) << "frames 3 and 4";
    EXPECT_NEAR(run->width(0, 0), 12, 1.0);
}

TEST_F(Widths, WidthsFollowASineWithinOnePixel) {
    SynthVideoParams p;
    p.frames = 40;
    p.width = 640;
    p.height = 480;
    p.shake = 2;
    p.widthWave = 2;
    p.filledLoops = true;
    p.seed = 5;
    SynthVideo video;
    auto doc = synthDoc("wave.mve", p, video);
    // A line across the middle of each loop's first limb, from outside to halfway to the other limb.
    for (const SynthLoopTruth& loop : video.loops()) {
        // Takes the centre-line point one fifth of the way along the loop. The line runs from
        // reach before it to reach/2 + 2 past it; for example, base width 8 gives reach 20, so x
        // goes from cx − 20 to cx + 12.
        const auto [cx, cy] = loop.centreLine[loop.centreLine.size() / 5];
        const int reach = int(std::lround(2.5 * loop.baseWidth));
        addLine(*doc, int(std::lround(cx)) - reach, int(std::lround(cy)),
                int(std::lround(cx)) + reach / 2 + 2, int(std::lround(cy)));
    }
    auto run = doc->widthsRun();
    ASSERT_TRUE(run->runAll());
    double squares = 0;
    int n = 0;
    for (size_t l = 0; l < video.loops().size(); ++l) {
        double loopSquares = 0;
        for (int i = 0; i < p.frames; ++i) {
            // Error is the measured width minus the synthetic truth for this loop and frame; the
            // squares are summed across all loops for one overall rms.
            const double e = run->width(l, uint32_t(i)) - video.frames()[size_t(i)].widths[l];
            loopSquares += e * e;
        }
        std::printf("loop %zu: base width %.2f, rms error %.3f px\n", l, video.loops()[l].baseWidth,
                    std::sqrt(loopSquares / p.frames));
        squares += loopSquares;
        n += p.frames;
    }
    const double rms = std::sqrt(squares / n);
    std::printf("widths over %d samples: rms error %.3f px\n", n, rms);
    EXPECT_LT(rms, 1.0);
}

TEST_F(Widths, FlyingSpotValuesFollowTheFrameCount) {
    std::vector<FramePtr> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(bandFrame(6));
    auto doc = docOf("spot.mve", frames);
    doc->fps = 20;
    doc->flyingSpot = {1, 2};
    // The table holds 2 values for 4 frames, so reading it rebuilds it as 4 zeros.
    EXPECT_EQ(doc->flyingSpotValue(0), 0.0) << "a table of the wrong size is made anew";
    EXPECT_EQ(doc->flyingSpot.size(), 4u);
    EXPECT_TRUE(doc->setFlyingSpot(2, 350.5));
    // Index 4 is past the last frame and a NaN value is refused, so neither call changes the
    // table.
    EXPECT_FALSE(doc->setFlyingSpot(4, 1));
    EXPECT_FALSE(doc->setFlyingSpot(1, std::nan("")));
    auto chart = doc->flyingSpotChart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetTitle(), doc->GetTitle() + " Flying spot velocity");
    ASSERT_EQ(chart->traceCount(), 1u);
    EXPECT_EQ(chart->trace(0)->name, "velocity");
    EXPECT_EQ(chart->trace(0)->vector->getDouble(2), 350.5);
    // Trace x is frame / fps: sample 1 at 20 fps is 0.05 s.
    EXPECT_DOUBLE_EQ(chart->trace(0)->xOf(1), 0.05);

    // The window's velocity: calibrated length x fps x 0.5, truncated.
    addLine(*doc, 0, 0, 30, 40);
    doc->xScale = doc->yScale = 2.0;
    doc->calibrated = 0;
    // The line is 50 pixels long. Uncalibrated, this gives 50 × 20 × 0.5 = 500.
    EXPECT_EQ(doc->flyingSpotVelocity(*doc->currentDimList().at(0)), 500.0);
    doc->calibrated = 1;
    // Calibrated, the scale of 2 doubles the length to 100, giving 100 × 20 × 0.5 = 1000.
    EXPECT_EQ(doc->flyingSpotVelocity(*doc->currentDimList().at(0)), 1000.0);
}

TEST_F(Widths, FlyingSpotValuesSurviveSaveAndOpen) {
    std::vector<FramePtr> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(bandFrame(6));
    auto doc = docOf("spotfile.mve", frames);
    doc->setFlyingSpot(1, 12.25);
    const std::string path = dir.file("spotfile.dcs");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    auto back = openDoc(path);
    ASSERT_TRUE(back);
    // Frames with no value set read back as 0, so the table keeps one entry per frame.
    EXPECT_EQ(back->flyingSpot, (std::vector<double>{0, 12.25, 0}));
}

TEST_F(Widths, CbvMakesALineScanPerLine) {
    SynthVideoParams p;
    p.frames = 40;
    p.width = 160;
    p.height = 120;
    p.flow = 1.5;
    p.seed = 3;
    SynthVideo video;
    auto doc = synthDoc("flow.mve", p, video);
    doc->fps = 25;
    for (int l = 0; l < 2 && l < int(video.loops().size()); ++l) {
        const auto& line = video.loops()[size_t(l)].centreLine;
        // Each line runs along the loop's centre line from one tenth to three tenths of its
        // points. At most two loops get one.
        const auto [x0, y0] = line[line.size() / 10];
        const auto [x1, y1] = line[line.size() * 3 / 10];
        addLine(*doc, int(x0), int(y0), int(x1), int(y1));
    }
    auto run = doc->cbvRun();
    ASSERT_TRUE(run && run->runAll());
    std::vector<CbvLine>& lines = run->results();
    // The synthetic video may have only one loop, so the expected count follows the dimensions
    // actually added.
    ASSERT_EQ(lines.size(), doc->currentDimList().GetCount() > 1 ? 2u : 1u);
    for (size_t l = 0; l < lines.size(); ++l) {
        EXPECT_EQ(lines[l].scan->GetTitle(), doc->GetTitle() + " line" + std::to_string(l + 1));
        // Each line scan has one row per frame, 40 here.
        EXPECT_EQ(lines[l].scan->rowsInOrder().size(), 40u);
    }
    EXPECT_EQ(doc->currentFrame(), 0);
}
} // namespace

namespace {
TEST_F(Widths, AllWidthsAndVelocitiesAsksAboutEachLine) {
    std::vector<FramePtr> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(bandFrame(10));
    auto doc = docOf("all.mve", frames);
    doc->fps = 25;
    addLine(*doc, 10, 10, 54, 10);
    addLine(*doc, 10, 30, 54, 30);
    addLine(*doc, 10, 40, 54, 40);
    using A = UserPrompts::Answer;
    // Answers are used in order. accepted counts the records kept, skipped and stoppedAt are
    // compared as reported, and stoppedAt is −1 in the cases that were not stopped.
    struct Case {
        const char* what;
        std::deque<A> answers;
        size_t accepted;
        int skipped, stoppedAt;
    } cases[] = {
        {"all accepted", {A::Yes, A::Yes, A::Yes}, 3, 0, -1},
        {"rejected and skipped", {A::No, A::No, A::Yes, A::No, A::No}, 1, 2, -1},
        {"rejected to mark the good part", {A::Yes, A::No, A::Yes}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        // Answers are reset and questions cleared for each case. This is why the questions checked
        // after the loop are those of the last case.
        textPrompts.answers = c.answers;
        textPrompts.questions.clear();
        AllWidthsOutcome outcome;
        ASSERT_TRUE(allWidthsAndVelocities(*doc, outcome)) << c.what;
        EXPECT_EQ(outcome.accepted.size(), c.accepted) << c.what;
        EXPECT_EQ(outcome.skipped, c.skipped) << c.what;
        EXPECT_EQ(outcome.stoppedAt, c.stoppedAt) << c.what;
    }
    EXPECT_EQ(textPrompts.messagesShown.back(), AllWidthsText::MarkGoodPart);
    EXPECT_EQ(textPrompts.questions[2], AllWidthsText::Rejected);
    EXPECT_NE(textPrompts.questions[0].find("velocity = "), std::string::npos);
    EXPECT_NE(textPrompts.questions[0].find("percent good = "), std::string::npos);

    CapillaryRecord r;
    r.velocity = 812.25;
    r.from = 0.04;
    r.to = 0.28;
    r.percentGood = 87.5;
    r.correlation = 0.914;
    // Velocity and percent show one decimal (812.25 becomes 812.2), the times three and the
    // correlation two.
    EXPECT_EQ(capillaryResultText(r),
              "velocity = 812.2 \n0.040 to 0.280 \npercent good = 87.5 %\nwith average correlation = 0.91");

    // Flow from the diameter and the velocity of an accepted line.
    textPrompts.answers = {A::Yes, A::Yes, A::Yes};
    AllWidthsOutcome outcome;
    ASSERT_TRUE(allWidthsAndVelocities(*doc, outcome));
    for (const CapillaryRecord& c : outcome.accepted) {
        EXPECT_NEAR(c.diameter, 10, 1.0);
        // Flow is π·d²·v / 4, with a negative velocity counted as 0. For example, d = 10 and v =
        // 100 give about 7854.
        EXPECT_NEAR(c.flow, std::numbers::pi * c.diameter * c.diameter * std::max(c.velocity, 0.0) / 4, 1e-9);
    }
    doc->currentDimList().RemoveAll();
    // With no dimensions left there is nothing to measure, and the call returns false.
    EXPECT_FALSE(allWidthsAndVelocities(*doc, outcome)) << "nothing to measure";
}
} // namespace
