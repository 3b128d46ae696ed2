/*
 * Checks CAxis, which turns a font and a scale in units per pixel into a major tick, minor
 * divisions, a time unit for second axes, tick positions over a pixel range and fixed-width
 * labels. Every test builds its axis through xAxis or yAxis, so setFont has set the pixel limits
 * before setScale searches for a tick. The expected tick, minorDivisions and timeUnit are traced
 * by hand from those limits. Failing scales are shown to return false, log a line and keep the
 * previous scale.
 */
#include "core/charts/CAxis.h"
#include "core/shell/Log.h"

#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A fixed-pitch font 8 pixels wide gives cx = 8.
CAxis xAxis(const std::string& units = "s") {
    CAxis axis(true);
    axis.setFont({8, true, 16, 0});
    axis.units = units;
    return axis;
}

// A proportional font of width 8 (cx = 12) and line height 16.
CAxis yAxis() {
    CAxis axis(false);
    axis.setFont({8, false, 14, 2});
    return axis;
}

TEST(CAxis, FontSetsSpacingLimitsAndTickLengths) {
    CAxis x = xAxis(), y = yAxis();
    EXPECT_EQ(x.charWidth, 8);
    // The x limits are 7 and 18 character widths, 56 and 144 at cx 8. The y limits are 2.1 and 8
    // line heights, 33 and 128, and its thickness of 96 is 8 widths of 12.
    EXPECT_EQ(x.minTickPixels, 56);
    EXPECT_EQ(x.maxTickPixels, 144);
    EXPECT_EQ(x.minMinorPixels, 8);
    EXPECT_EQ(x.thickness(), 32);
    EXPECT_EQ(y.charWidth, 12);
    EXPECT_EQ(y.lineHeight, 16);
    EXPECT_EQ(y.minTickPixels, 33); // truncate(2.1 x 16)
    EXPECT_EQ(y.maxTickPixels, 128);
    EXPECT_EQ(y.thickness(), 96);
    EXPECT_EQ(y.majorTickLength, 10); // 4/3 and 2/3 of the width 8
    EXPECT_EQ(y.minorTickLength, 5);
}

TEST(CAxis, FiveHundredPixelSecondAxis) {
    CAxis axis = xAxis();
    ASSERT_TRUE(axis.setScale(0.01));
    // lo = 0.56 and hi = 1.44: mantissa 1 fits, and 1 / 10 >= 8 x 0.01.
    EXPECT_DOUBLE_EQ(axis.tick, 1.0);
    EXPECT_EQ(axis.minorDivisions, 10);
    EXPECT_EQ(axis.timeUnit, "seconds");
    EXPECT_EQ(axis.caption(), "seconds");

    // Starting at 0 over 500 pixels at 0.01, minor ticks fall every 10 pixels from 0 to 500
    // inclusive, 51 of them. The majors fall every 100 pixels, six of them.
    std::vector<AxisTick> ticks = axis.ticks(0.0, 500);
    ASSERT_EQ(ticks.size(), 51u);
    int majors = 0;
    for (const AxisTick& t : ticks) {
        EXPECT_EQ(t.pixel % 10, 0);
        if (t.major) {
            EXPECT_EQ(t.pixel % 100, 0);
            ++majors;
        }
    }
    EXPECT_EQ(majors, 6);
    // Labels are six characters wide, and this x label is padded on the right.
    EXPECT_EQ(axis.label(3.0), "3     ");
}

TEST(CAxis, TickAndMinorDivisionsFollowTheTables) {
    struct Case {
        bool timeAxis;
        double scale;
        double tick;
        int minor;
        const char* unit;
    } cases[] = {
        {false, 0.01, 1.0, 5, ""},         {false, 0.02, 1.0, 2, ""},         {false, 3.0, 100.0, 2, ""},
        {false, 0.0045, 0.2, 2, ""},       {true, 10.0, 10.0, 5, "minutes"},  {true, 100.0, 2.0, 4, "hours"},
        {true, 0.001, 0.1, 10, "seconds"}, {true, 0.25, 20.0, 10, "seconds"},
    };
    for (const Case& c : cases) {
        // Worked example: at 10 s per pixel the time limits are 560 s and 1440 s, and 10 minutes
        // (600 s) lies between them, so the tick is 10 in minutes. At 100 s per pixel the limits
        // of 5600 s and 14400 s take 2 hours.
        CAxis axis = c.timeAxis ? xAxis() : yAxis();
        ASSERT_TRUE(axis.setScale(c.scale)) << c.scale;
        EXPECT_NEAR(axis.tick, c.tick, c.tick * 1e-12) << c.scale;
        EXPECT_EQ(axis.minorDivisions, c.minor) << c.scale;
        EXPECT_EQ(axis.timeUnit, c.unit) << c.scale;
    }
}

TEST(CAxis, AnXAxisInOtherUnitsStaysDecimal) {
    // Units other than "s" keep the decimal search, and the caption then shows the title with the
    // units in brackets.
    CAxis axis = xAxis("um");
    ASSERT_TRUE(axis.setScale(10.0));
    EXPECT_EQ(axis.timeUnit, "");
    EXPECT_DOUBLE_EQ(axis.tick, 1000.0); // lo 560, hi 1440
    axis.title = "line";
    EXPECT_EQ(axis.caption(), "line (um)");
}

TEST(CAxis, ZeroScaleFailsAndIsLogged) {
    TempDir dir;
    ProcessStateGuard guard;
    setLogFileName(dir.file("orvalis.log"));
    enableLog(true);
    CAxis axis = yAxis();
    // A valid scale is set first, so the refused calls below can be shown to leave it at 0.5.
    axis.setScale(0.5);
    EXPECT_FALSE(axis.setScale(0.0));
    EXPECT_FALSE(axis.findfactor(0.0, decimalMantissas()));
    EXPECT_FALSE(axis.findTimeFactor(0.0));
    // NaN is refused like zero and writes the same line, which is the fourth line expected in the
    // log.
    EXPECT_FALSE(axis.setScale(std::numeric_limits<double>::quiet_NaN()));
    enableLog(false);
    EXPECT_DOUBLE_EQ(axis.scale, 0.5);
    EXPECT_EQ(readFileText(dir.file("orvalis.log")),
              "CAxis::setScale = 0\nCAxis::findfactor s=0\nCAxis::findTimeFactor s=0\nCAxis::setScale = 0\n");
}

TEST(CAxis, NegativeScaleGivesTheTicksOfItsSize) {
    // A trace flipped in Trace properties must not hang the tick search.
    for (bool time : {false, true}) {
        CAxis flipped = time ? xAxis() : yAxis(), plain = time ? xAxis() : yAxis();
        ASSERT_TRUE(flipped.setScale(-0.0045));
        ASSERT_TRUE(plain.setScale(0.0045));
        EXPECT_EQ(flipped.tick, plain.tick);
        EXPECT_EQ(flipped.minorDivisions, plain.minorDivisions);
        // 200 pixels at a scale of size 0.0045 span 0.9 units, so starts of 1.0 and 0.1 both cover
        // 0.1 to 1.0. Only the counts are compared.
        EXPECT_EQ(flipped.ticks(1.0, 200).size(), plain.ticks(0.1, 200).size());
    }
}

TEST(CAxis, LabelsCarryTheDigitsTheTickNeeds) {
    CAxis y = yAxis();
    y.setScale(0.0045); // tick 0.2
    EXPECT_EQ(y.labelPrecision(), 1);
    EXPECT_EQ(y.label(0.4), "   0.4");
    // A value a rounding error below zero prints with no minus sign.
    EXPECT_EQ(y.label(-1e-17), "   0.0");
    y.setScale(0.00045); // tick 0.02
    EXPECT_EQ(y.labelPrecision(), 2);
    CAxis x = xAxis();
    x.setScale(100.0); // hours, tick 2
    // toLabelUnits turns 7200 seconds into 2 in this axis' hours.
    EXPECT_EQ(x.label(x.toLabelUnits(7200)), "2     ");
}

TEST(CAxis, TicksOfAnAxisThatDoesNotStartOnATick) {
    CAxis y = yAxis();
    y.setScale(0.01); // tick 1, minor 5
    // Starting at 0.93, 100 pixels span up to 1.93. With minor ticks every 0.2 (tick 1 in 5
    // divisions) they fall at 1.0, 1.2 ... 1.8, and none falls before 1.0 because 0.8 is below the
    // start.
    std::vector<AxisTick> ticks = y.ticks(0.93, 100);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().pixel, 7); // 1.0 lies 0.07 above the start
    EXPECT_TRUE(ticks.front().major);
    EXPECT_NEAR(ticks.front().value, 1.0, 1e-12);
    // 1.8 - 0.93 = 0.87 units, which is 87 pixels at 0.01.
    EXPECT_EQ(ticks.back().pixel, 87); // 1.8
}

} // namespace
