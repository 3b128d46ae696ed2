/*
 * Tests the line-scan document ZlineScanDoc by feeding it synthetic frames and checking the
 * results. The fixture builds a fresh quiet document, and setup() claims the scan for the
 * fixture's owner at 25 frames per second. Each test sets options, feeds frames through addFrame
 * (usually by feedStreak, a pattern moving a given number of points per frame), and then reads the
 * velocity traces, the 2D scan image, the charts or the manual lines. Tests that call setup again
 * in a loop first call stopScan with the same owner.
 */
#include "LineScanTestSupport.h"

#include "core/charts/TraceSamples.h"

#include <algorithm>

namespace {

struct LineScanDoc : LineScanFixture {
    ZlineScanDoc doc;
    int owner = 0;
    // pointsToSample and hipass are set after OnNewDocument, so they override whatever it loads;
    // tests that want the high-pass set hipass themselves.
    void SetUp() override {
        LineScanFixture::SetUp();
        doc.quiet = true;
        doc.OnNewDocument();
        doc.pointsToSample = 100;
        doc.hipass = 0;
    }
    // ASSERT_TRUE inside this void helper only returns from the helper; the failure is still
    // recorded against the test.
    void setup(const ScanLine& line = rowLine(), double fps = 25.0) {
        std::string error;
        ASSERT_TRUE(doc.setupScan(&owner, line, fps, false, error)) << error;
    }
    // The median of the accepted velocities and their share of the rows.
    static std::pair<double, double> summary(const std::vector<double>& v) {
        // A velocity of -1.0 is the document's mark for a rejected row, so those rows count toward
        // the share but not toward the median.
        std::vector<double> ok;
        for (double x : v)
            if (x != -1.0) ok.push_back(x);
        // With no accepted rows the median reads as 0, so a test expecting a non-zero velocity
        // still fails.
        if (ok.empty()) return {0, 0};
        // For an even count this takes the upper middle: with 4 accepted values it returns index
        // 2, the third smallest.
        std::nth_element(ok.begin(), ok.begin() + ptrdiff_t(ok.size() / 2), ok.end());
        return {ok[ok.size() / 2], double(ok.size()) / double(v.size())};
    }
};

TEST_F(LineScanDoc, SetupIsRefusedForAnotherOwnerAnEmptyLineOrNoRate) {
    std::string error;
    int other = 0;
    ScanLine empty = rowLine();
    // The comma operator collapses the line onto its start point, giving it zero length.
    empty.x1 = empty.x0, empty.y1 = empty.y0;
    // The empty-line and zero-rate checks run before any owner holds the scan.
    EXPECT_FALSE(doc.setupScan(&owner, empty, 25, false, error));
    EXPECT_EQ(error, LineScanText::EmptyLine);
    EXPECT_FALSE(doc.setupScan(&owner, rowLine(), 0, false, error));
    EXPECT_EQ(error, LineScanText::NoRate);
    doc.cbvMethod = CbvMethod::TwoLine; // the two-line method samples its points every frame
    ASSERT_TRUE(doc.setupScan(&owner, rowLine(), 25, false, error));
    // Once the scan is owned, a second owner is refused both for setup and for adding frames,
    // until the first owner stops.
    EXPECT_FALSE(doc.setupScan(&other, rowLine(), 25, false, error));
    EXPECT_EQ(error, LineScanText::InUse);
    CZRimage frame;
    patternFrame(frame, 0);
    EXPECT_FALSE(doc.addFrame(&other, frame));
    doc.stopScan(&owner);
    EXPECT_TRUE(doc.setupScan(&other, rowLine(), 25, false, error));
}

TEST_F(LineScanDoc, TimePerRowIsExactAndHalvedOnlyForFieldRows) {
    struct Case {
        int samplePeriod;
        bool fields, useInterlace;
        double seconds;
    };
    // Time per row is samplePeriod / fps and is halved only when both fields and useInterlace are
    // set. For example, a period of 2 at 25 fps gives 0.08 s, while fields alone or interlace
    // alone stay at 0.04 s.
    for (const Case& c : {Case{1, false, false, 0.04}, Case{2, false, false, 0.08}, Case{1, true, true, 0.02},
                          Case{1, true, false, 0.04}, Case{1, false, true, 0.04}}) {
        // A new document for each case, so no owner conflict arises between cases.
        ZlineScanDoc d;
        d.quiet = true;
        d.samplePeriod = c.samplePeriod;
        d.useInterlace = c.useInterlace;
        std::string error;
        ASSERT_TRUE(d.setupScan(&owner, rowLine(), 25, c.fields, error));
        EXPECT_DOUBLE_EQ(d.timePerRow(), c.seconds);
        EXPECT_DOUBLE_EQ(d.scanTrace()->xStep, c.seconds);
    }
}

// 3 points per row, gap 1, 40 ms per row: 75 points per second, signed by direction.
TEST_F(LineScanDoc, CorrelationGivesSignedVelocities) {
    struct Case {
        double speed;
        int gap;
        int hipass;
        double expected;
    };
    // The velocity is speed × 25 fps and does not depend on gap. For example, -2 points per frame
    // with gap 5 gives -50, and 0.5 with gap 20 shifts 10 points over 20 rows, which is 12.5 per
    // second.
    for (const Case& c : {Case{3, 1, 0, 75}, Case{-3, 1, 0, -75}, Case{3, 1, 1, 75}, Case{-2, 5, 1, -50},
                          Case{0.5, 20, 0, 12.5}}) {
        doc.gap = c.gap;
        doc.hipass = c.hipass;
        setup();
        feedStreak(doc, &owner, c.speed, 60);
        const std::vector<double> v = doc.velocities();
        // 60 rows stay below the fixture's 100 points to sample, so the ring does not wrap.
        ASSERT_EQ(v.size(), 60u);
        const auto [median, accepted] = summary(v);
        EXPECT_NEAR(median, c.expected, std::fabs(c.expected) * 0.02) << c.speed << " gap " << c.gap;
        EXPECT_GT(accepted, 0.6) << c.speed;
        // Rows without a row gap rows earlier have no velocity.
        EXPECT_EQ(v[0], -1.0);
        doc.stopScan(&owner);
    }
}

TEST_F(LineScanDoc, StillRowsGiveAVelocityOnlyWithZeroPeaks) {
    for (int zeroPeak : {0, 1}) {
        doc.zeroPeak = zeroPeak;
        setup();
        CZRimage frame;
        // A flat frame with a small fixed peak on row 20, repeated, gives rows with no movement
        // between them.
        frame.resize(64, 48);
        std::fill(frame.data, frame.data + frame.stride * frame.height, uint8_t(10));
        for (int x : {20, 21, 22}) frame.setPixel(x, 20, x == 21 ? 180 : 100);
        for (int i = 0; i < 3; ++i) doc.addFrame(&owner, frame);
        // ringPosition is the next slot to write, so one row before it is the last row written.
        const uint32_t last = doc.rowBefore(doc.ringPosition(), 1);
        const double cbv = doc.oneDTrace(LineScanTrace::Cbv)->vector->getDouble(last);
        const double uncut = doc.oneDTrace(LineScanTrace::CbvUncut)->vector->getDouble(last);
        if (zeroPeak) {
            EXPECT_EQ(cbv, 0.0);
            EXPECT_EQ(uncut, 0.0);
            EXPECT_DOUBLE_EQ(doc.oneDTrace(LineScanTrace::Correlation)->vector->getDouble(last), 1000.0);
        } else {
            EXPECT_EQ(cbv, -1.0);
            EXPECT_EQ(uncut, -1.0); // the rejected mark, not -1 / (gap x time per row)
        }
        doc.stopScan(&owner);
    }
}

TEST_F(LineScanDoc, SubtractingWritesTheProfileLessTheOneTwoRowsBack) {
    doc.subtracting = 1;
    setup();
    CZRimage frame;
    const double shifts[] = {0, 4, 9};
    for (double s : shifts) {
        patternFrame(frame, s);
        doc.addFrame(&owner, frame);
    }
    const C2DTrace& image = *doc.twoDTrace(LineScanTrace::Scan2D);
    for (int x : {5, 30, 50}) {
        // Row 0 has nothing two rows back and keeps the raw pattern. Row 2 holds the pattern
        // shifted by 9 less row 0's. Values are compared as rounded integers.
        EXPECT_EQ(image.vector->getDouble(0, uint32_t(x)), std::lround(cellPattern(x)));
        EXPECT_EQ(image.vector->getDouble(2, uint32_t(x)),
                  std::lround(cellPattern(x - 9)) - std::lround(cellPattern(x)));
    }
}

TEST_F(LineScanDoc, RowsFillARingOfPointsToSample) {
    doc.pointsToSample = 6;
    setup();
    // 10 rows go into a ring of 6: rows() stops at 6, and the write position is 10 mod 6 = 4,
    // which is also the oldest row and the Scan2D origin.
    feedStreak(doc, &owner, 2, 10);
    EXPECT_EQ(doc.rows(), 6u);
    EXPECT_EQ(doc.ringPosition(), 4u);
    EXPECT_EQ(doc.twoDTrace(LineScanTrace::Scan2D)->origin, 4);
    EXPECT_EQ(doc.rowsInOrder().front(), 4u);
    EXPECT_EQ(doc.rowsInOrder().size(), 6u);
    const auto [median, accepted] = summary(doc.velocities());
    // 2 points per frame at 25 fps gives 50 per second.
    EXPECT_NEAR(median, 50.0, 1.0);
}

TEST_F(LineScanDoc, CalibrationScalesVelocitiesAndUnits) {
    ScanLine line = rowLine();
    line.xScale = 2.5;
    line.units = "mm";
    setup(line);
    feedStreak(doc, &owner, 3, 30);
    // The calibration multiplies the 75 points per second by 2.5, giving 187.5 mm/s.
    EXPECT_NEAR(summary(doc.velocities()).first, 187.5, 3);
    EXPECT_EQ(doc.oneDTrace(LineScanTrace::Cbv)->yUnits, "mm/s");
    EXPECT_EQ(doc.scanTrace()->yFactor, 2.5);
}

// The two ends of the line are sampled every frame: the pattern reaches the
// far end 63 / 3 = 21 frames after the near one.
TEST_F(LineScanDoc, TwoLineMethodTimesTheTransitBetweenTheEnds) {
    doc.cbvMethod = CbvMethod::TwoLine;
    doc.noOfPoints = 30;
    for (double speed : {3.0, -3.0}) {
        setup();
        // setup sets lineDistance from the line, which here is 63 points between the two ends.
        EXPECT_DOUBLE_EQ(doc.lineDistance, 63.0);
        feedStreak(doc, &owner, speed, 90);
        const auto [median, accepted] = summary(doc.velocities());
        // 3 points per frame at 25 fps is 75 per second, signed by direction.
        EXPECT_NEAR(median, speed * 25, 1.0) << speed;
        EXPECT_GT(accepted, 0.2);
        doc.stopScan(&owner);
    }
}

TEST_F(LineScanDoc, RecalculationComputesRowsAndTheLimitChart) {
    doc.cbvOn = 0;
    setup();
    feedStreak(doc, &owner, 3, 40);
    // With cbvOn off, the fed rows keep the rejected mark until recalculate computes them from the
    // stored rows.
    for (double v : doc.velocities()) EXPECT_EQ(v, -1.0);
    doc.showCbvVCoef = 1;
    doc.recalculate();
    EXPECT_NEAR(summary(doc.velocities()).first, 75.0, 1.5);
    ASSERT_TRUE(doc.cbvVsCoefChart);
    EXPECT_EQ(doc.cbvVsCoefChart->GetTitle(), "average cbv vs correlation limit Linescan");
    const ZchartDoc& chart = *doc.cbvVsCoefChart;
    ASSERT_EQ(chart.traceCount(), 4u);
    EXPECT_EQ(chart.trace(0)->name, "n");
    // The first trace counts rows per limit bin, 250 bins in all.
    EXPECT_EQ(chart.trace(0)->size(), 250u);
    // Rows that keep the rejected mark count in no bin.
    const auto uncut = doc.oneDTrace(LineScanTrace::CbvUncut);
    int counted = 0;
    for (uint32_t r : doc.rowsInOrder()) counted += uncut->vector->getDouble(r) != -1.0;
    // Bin 0 counts every row whose uncut velocity is not the rejected mark. That is fewer than the
    // 40 rows, since early rows lack a row gap rows earlier.
    EXPECT_EQ(chart.trace(0)->vector->getDouble(0), counted);
    EXPECT_LT(counted, 40);
    EXPECT_NEAR(chart.trace(1)->vector->getDouble(100), 75.0, 2);
    // The correlation chart is made only once showCbvCorrel is set, with one point per counted
    // row.
    EXPECT_FALSE(doc.cbvVsCorrelChart);
    doc.showCbvCorrel = 1;
    doc.recalculate();
    ASSERT_TRUE(doc.cbvVsCorrelChart);
    EXPECT_EQ(doc.cbvVsCorrelChart->GetTitle(), "cbv v correlation - Linescan");
    EXPECT_EQ(doc.cbvVsCorrelChart->trace(0)->size(), uint32_t(counted));
}

TEST_F(LineScanDoc, HoughSegmentsFollowTheStreaksInBothDirections) {
    doc.doHough = 1;
    doc.houghMin = 10;
    doc.showCbvVCoef = 0;
    for (double speed : {2.0, -2.0, 6.0}) {
        setup();
        feedStreak(doc, &owner, speed, 100);
        // afterRows runs the Hough search, and its segments replace manualLines.
        doc.afterRows();
        ASSERT_FALSE(doc.manualLines.empty()) << speed << " voting " << doc.hough().votingPoints;
        std::vector<double> v;
        for (const ScanSegment& s : doc.manualLines) v.push_back(s.velocity());
        EXPECT_NEAR(summary(v).first, speed * 25, std::fabs(speed) * 25 * 0.05) << speed;
        const C2DTrace* acc = doc.twoDTrace(LineScanTrace::Hough);
        ASSERT_TRUE(acc);
        EXPECT_EQ(acc->vector->width(), 256);
        // The accumulator height is the diagonal of 100 rows by 64 points: sqrt(14096) ≈ 118.7,
        // truncated to 118.
        EXPECT_EQ(acc->size(), uint32_t(std::sqrt(100.0 * 100 + 64 * 64)));
        // atan(0.4) in degrees, about 21.8.
        EXPECT_NEAR(acc->yZero, std::atan(0.04 * 10) * 57.29577951471995, 1e-9);
        // This equals 90 / 256 exactly.
        EXPECT_EQ(acc->dispYScale, 0.3515625);
        doc.stopScan(&owner);
    }
    doc.doHough = 0;
    doc.afterRows();
    // Turning doHough off and running afterRows again hides the Hough trace rather than removing
    // it.
    EXPECT_TRUE(doc.twoDTrace(LineScanTrace::Hough)->hidden);
}

TEST_F(LineScanDoc, ManualLinesStaySortedAndAGrabbedEndCanBeDeleted) {
    // Lines are inserted with x1 of 4, 0 and 2 and come out in the order 0, 2, 4.
    EXPECT_TRUE(doc.addManualLine({4, 0, 6, 10}));
    EXPECT_TRUE(doc.addManualLine({0, 0, 2, 10}));
    EXPECT_TRUE(doc.addManualLine({2, 5, 3, 9}));
    ASSERT_EQ(doc.manualLines.size(), 3u);
    EXPECT_EQ(doc.manualLines[0].x1, 0);
    EXPECT_EQ(doc.manualLines[2].x1, 4);
    // The point (4.1, 0.2) lies near the start (4, 0) of the last line, so that line is grabbed
    // and its ends are swapped so the grabbed end is the second.
    EXPECT_EQ(doc.grabManualLine(4.1, 0.2, 0.5, 0.5), 2);
    EXPECT_EQ(doc.manualLines[2].x2, 4); // the grabbed end became the second
    EXPECT_EQ(doc.manualLines[2].y2, 0);
    // A miss returns -1 and leaves nothing grabbed, so Delete then does nothing.
    EXPECT_EQ(doc.grabManualLine(50, 50, 0.5, 0.5), -1);
    EXPECT_FALSE(doc.deleteGrabbedLine());
    doc.grabManualLine(2.9, 9.1, 0.5, 0.5);
    EXPECT_TRUE(doc.deleteGrabbedLine());
    EXPECT_EQ(doc.manualLines.size(), 2u);
    // The remaining lines are the first one and the one whose ends were swapped, which now starts
    // at x1 6.
    EXPECT_EQ(doc.manualLines[1].x1, 6);
    doc.manualLines.assign(999, ScanSegment{});
    // Once 999 lines are stored, adding another is refused.
    EXPECT_FALSE(doc.addManualLine({1, 1, 2, 2}));
}

TEST_F(LineScanDoc, AGrabbedEndMovesAndTheLinesStaySorted) {
    doc.addManualLine({0, 0, 1, 10});
    doc.addManualLine({2, 0, 3, 10});
    EXPECT_EQ(doc.grabbedLine(), 1); // a new line is the one Delete takes
    // Two ends inside the box: the nearer one is taken.
    EXPECT_EQ(doc.grabManualLine(1.4, 10, 1, 1), 0);
    EXPECT_EQ(doc.manualLines[0].x2, 1);
    // Moving the end past the other line reorders the lines; the moved one stays grabbed.
    EXPECT_TRUE(doc.moveGrabbedEnd(8, 50));
    ASSERT_EQ(doc.grabbedLine(), 1);
    EXPECT_EQ(doc.manualLines[1].x1, 0);
    EXPECT_DOUBLE_EQ(doc.manualLines[1].velocity(), 50.0 / 8);
    EXPECT_EQ(doc.manualLines[0].x1, 2);
    // A NaN position is refused.
    EXPECT_FALSE(doc.moveGrabbedEnd(std::nan(""), 1));
    doc.releaseGrabbedLine();
    EXPECT_FALSE(doc.moveGrabbedEnd(1, 1));
    EXPECT_FALSE(doc.deleteGrabbedLine());
}

TEST_F(LineScanDoc, VelocityLinesFromCorrelationPeaks) {
    doc.correlToVelo = 1;
    doc.correlPeakWindow = 10;
    doc.showCbvVCoef = 0;
    setup();
    feedStreak(doc, &owner, -3, 40);
    doc.afterRows();
    // With correlToVelo set, afterRows turns correlation peaks into lines, each at -3 × 25 = -75.
    ASSERT_GE(doc.manualLines.size(), 3u);
    for (const ScanSegment& s : doc.manualLines) EXPECT_NEAR(s.velocity(), -75, 2);
}

} // namespace
