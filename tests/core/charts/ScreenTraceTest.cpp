/*
 * Checks screen mapping for charts. A viewport maps x to pixel columns and supports zooming about
 * a pixel, scrolling and fitting a range, while a screen trace maps values to pixel rows. Outlines
 * draw each sample when few are in view, or four points per column when many are. A
 * two-dimensional trace is placed as a picture, and its correlogram and FFT are checked on rows
 * with known shifts and waves.
 */
#include "ChartTestSupport.h"

#include "core/charts/CScreenTrace.h"
#include "core/image/CZRimage.h"

namespace {

TEST(ChartViewport, ZoomKeepsThePointUnderTheMouse) {
    // xLeft is 10 and each pixel spans 0.5 x units, so pixel 40 sits at x 30. Zooming by 2 about
    // pixel 40 moves xLeft to 30 - 40 * 0.25 = 20, and scrolling 8 pixels adds 8 * 0.25 = 2.
    ChartViewport v{10.0, 0.5, 200, 100};
    const double anchor = v.xAt(40);
    ASSERT_TRUE(v.zoom(2.0, 40));
    EXPECT_DOUBLE_EQ(v.xScale, 0.25);
    EXPECT_DOUBLE_EQ(v.xAt(40), anchor);
    v.scroll(8);
    EXPECT_DOUBLE_EQ(v.xLeft, anchor - 40 * 0.25 + 2);
    EXPECT_FALSE(v.zoom(0, 10));
    EXPECT_FALSE(v.zoom(std::nan(""), 10));
    ASSERT_TRUE(v.fit(-1, 3));
    // Fitting -1 to 3 into 200 pixels gives 4 / 200 = 0.02 per pixel. A zero or NaN factor and an
    // empty range are refused.
    EXPECT_DOUBLE_EQ(v.xScale, 0.02);
    EXPECT_DOUBLE_EQ(v.pixelOfX(3), 200);
    EXPECT_FALSE(v.fit(3, 3));
}

TEST(CScreenTrace, ValuesAndPixelsMapBothWays) {
    auto t = doubleTrace({0, 1});
    t->dispYScale = 0.5;
    t->dispYOffset = 20;
    CScreenTrace s(*t);
    // Rows count up from the bottom. With offset 20 and 0.5 units per pixel, value 10 lies 20
    // pixels above value 0, and the bottom row is value -10.
    EXPECT_DOUBLE_EQ(s.pixelOfValue(0, 100), 80); // 20 pixels above the bottom
    EXPECT_DOUBLE_EQ(s.pixelOfValue(10, 100), 60);
    EXPECT_DOUBLE_EQ(s.valueAtPixel(60, 100), 10);
    EXPECT_DOUBLE_EQ(s.bottomValue(), -10);
    t->dispYScale = 0; // a damaged file: the view still draws
    EXPECT_EQ(CScreenTrace(*t).yScale, 1.0);
}

TEST(CScreenTrace, FewSamplesAreDrawnOneByOneIntoTheEdges) {
    auto t = doubleTrace({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "few");
    t->xStep = 1.0;
    CScreenTrace s(*t);
    // Samples 3 to 6 are in view, and one more is drawn at each side. Sample 2 sits at (2 - 2.5) /
    // 0.1 = -5 and sample 3 at 5, its y being 50 - 3 = 47.
    ChartViewport view{2.5, 0.1, 40, 50}; // x 2.5 ... 6.5
    std::vector<ChartPoint> points = s.outline(view);
    EXPECT_EQ(s.onScreen.first, 2u);
    EXPECT_EQ(s.onScreen.last, 8u);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_DOUBLE_EQ(points[0].x, -5);
    EXPECT_DOUBLE_EQ(points[1].x, 5);
    EXPECT_DOUBLE_EQ(points[1].y, 47);
    ChartViewport away{100, 0.1, 40, 50};
    EXPECT_TRUE(s.outline(away).empty());
    EXPECT_EQ(s.valueAtX(4.4), 4.0);
}

TEST(CScreenTrace, ManySamplesBecomeFourPointsPerColumn) {
    std::vector<double> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = double(i % 7);
    auto t = doubleTrace(samples);
    t->yFactor = 2.0;
    CScreenTrace s(*t);
    ChartViewport view{0, 10, 100, 50}; // ten samples per column
    std::vector<ChartPoint> points = s.outline(view);
    ASSERT_EQ(points.size(), 400u);
    // Column 3 holds samples 30 ... 39: first 2, lowest 0, highest 6, last 4 (times the y factor).
    EXPECT_DOUBLE_EQ(points[12].x, 3);
    // Points 12 to 15 are column 3 in the order first, lowest, highest, last, each y being 50
    // minus twice the value.
    EXPECT_DOUBLE_EQ(points[12].y, 50 - 4);
    EXPECT_DOUBLE_EQ(points[13].y, 50);
    EXPECT_DOUBLE_EQ(points[14].y, 50 - 12);
    EXPECT_DOUBLE_EQ(points[15].y, 50 - 8);
}

TEST(C2DScreenTrace, PictureCoversTheSamplesInViewAndTheValueRows) {
    C2DTrace scan;
    scan.vector = std::make_unique<CArrayVect1>(4);
    scan.vector->resize(20);
    scan.p1 = 256;
    scan.yFactor = 2.5; // four value rows span 10 y units
    scan.dispYScale = 0.5;
    std::unique_ptr<CScreenTrace> screen = makeScreenTrace(scan);
    auto* picture = dynamic_cast<C2DScreenTrace*>(screen.get());
    ASSERT_TRUE(picture);
    ChartViewport view{5, 0.5, 20, 100}; // x 5 ... 15
    C2DScreenTrace::Picture p = picture->picture(view);
    ASSERT_TRUE(p.image);
    EXPECT_EQ(p.image->width, 13); // samples 4 ... 16: those at x 5 ... 15 and one more each side
    EXPECT_EQ(p.image->height, 4);
    // The picture spans samples 4 to 16. Its left edge is (4 - 5) / 0.5 = -2, and its right edge,
    // the end of sample 16 at x 17, is (17 - 5) / 0.5 = 24. The four rows span 10 units, or 20
    // pixels, from the bottom at 100 up to 80.
    EXPECT_DOUBLE_EQ(p.left, -2);
    EXPECT_DOUBLE_EQ(p.right, 24);
    EXPECT_DOUBLE_EQ(p.bottom, 100);
    EXPECT_DOUBLE_EQ(p.top, 80);
    EXPECT_FALSE(dynamic_cast<C2DScreenTrace*>(makeScreenTrace(*doubleTrace({1})).get()));
}

TEST(C2DTrace, CorrelogramPeaksAtTheShiftBetweenRows) {
    // Each sample is the one before moved 3 points along (a streak of moving cells).
    C2DTrace scan;
    scan.vector = std::make_unique<Cdouble2DVect>(32);
    scan.vector->resize(5);
    scan.name = "scan";
    scan.xStep = 0.02;
    scan.xUnits = "s";
    scan.yUnits = "um";
    scan.yFactor = 1.5;
    for (uint32_t i = 0; i < 5; ++i)
        for (uint32_t v = 0; v < 32; ++v) scan.vector->set(i, double((v * 7 + 3 * (4 - i) * 7) % 13), v);
    std::unique_ptr<C2DTrace> c = scan.correlogram({0, 5});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "correlogram of scan");
    EXPECT_EQ(c->yUnits, "um/s");
    EXPECT_EQ(c->vector->width(), 16);
    EXPECT_EQ(c->size(), 5u);
    EXPECT_DOUBLE_EQ(c->yFactor, 75.0); // 1.5 um per point over 0.02 s
    EXPECT_EQ(c->p1, 1000.0);
    EXPECT_EQ(c->p4, 65535.0);
    for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(c->vector->getDouble(0, v), 0.0); // no earlier row
    for (uint32_t i = 1; i < 5; ++i) {
        double best = -1;
        uint32_t at = 0;
        for (uint32_t v = 0; v < 16; ++v)
            if (c->vector->getDouble(i, v) > best) best = c->vector->getDouble(i, v), at = v;
        EXPECT_EQ(at, 3u) << i;
        EXPECT_NEAR(best, 1000.0, 1e-6);
    }
    EXPECT_FALSE(scan.correlogram({5, 9}));
    // A range past the five samples, or a zero second argument, gives no correlogram.
    EXPECT_FALSE(scan.correlogram({0, 5}, 0));
}

TEST(C2DTrace, FftGivesTheAmplitudeOfEachRowsWaves) {
    C2DTrace rows;
    rows.vector = std::make_unique<Cdouble2DVect>(16);
    rows.vector->resize(2);
    rows.yFactor = 0.5;
    rows.yUnits = "um";
    for (uint32_t v = 0; v < 16; ++v) {
        rows.vector->set(0, 4.0, v);
        rows.vector->set(1, 2.0 * std::cos(2 * std::numbers::pi * 3 * v / 16.0) + 1.0, v);
    }
    std::unique_ptr<C2DTrace> f = rows.fft({0, 2});
    ASSERT_TRUE(f);
    // Sixteen values give 16 / 2 + 1 = 9 bins. The constant row puts 4 in bin 0, and a cosine of
    // amplitude 2 at three cycles plus 1 gives 1 in bin 0 and 2 in bin 3.
    EXPECT_EQ(f->vector->width(), 9);
    EXPECT_NEAR(f->vector->getDouble(0, 0), 4.0, 1e-12);
    EXPECT_NEAR(f->vector->getDouble(0, 3), 0.0, 1e-12);
    EXPECT_NEAR(f->vector->getDouble(1, 0), 1.0, 1e-12);
    EXPECT_NEAR(f->vector->getDouble(1, 3), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(f->yFactor, 0.125); // bin b is b / (16 x 0.5) cycles per um
    EXPECT_EQ(f->yUnits, "1/um");
    EXPECT_NEAR(f->p1, 4.0, 1e-12);
    EXPECT_EQ(f->name, "FFT of ");
}

} // namespace
