/*
 * Tests view zoom, the mouse-driven measuring tools and the status-pane texts. ImageTools drives a
 * FakeTarget that keeps nine dimension lists and records the ROI, the origin, target and trace
 * points, and every change callback, so each test can inspect the effect of a gesture. The current
 * tool is process-wide state, so the fixture resets it to Select around each test. click is a
 * press and release at one point. drag is a press, two button-down moves (midpoint, then end) and
 * a release.
 */
#include "core/analysis/view/ImageTools.h"
#include "core/analysis/view/ViewStatus.h"
#include "core/analysis/view/ViewZoom.h"
#include "core/dimensions/CDimShapes.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

class FakeTarget : public ImageToolTarget {
public:
    // Tools add shapes to the list chosen by listIndex.
    CDimList& toolList() override { return lists[size_t(listIndex)]; }
    int toolListIndex() const override { return listIndex; }
    // Dust marks always go to list 8, apart from the tool list.
    CDimList& dustMaskList() override { return lists[8]; }
    DimRect roi() const override { return roiRect; }
    void setRoi(const DimRect& rect) override { roiRect = rect; }
    bool roundRoi() const override { return round; }
    void setOrigin(DimPoint p) override { origin = p; }
    void setTarget(DimPoint p) override { target = p; }
    void startTrace(DimPoint p) override { traceStart = p; }
    void dimensionsChanged(CDimList&, int index) override { changes.push_back(index); }
    void overlaysChanged() override { ++overlayChanges; }

    std::array<CDimList, 9> lists;
    int listIndex = 0;
    DimRect roiRect;
    bool round = false;
    // traceStart starts at (-1,-1) so a recorded trace can be told from none.
    DimPoint origin, target, traceStart{-1, -1};
    std::vector<int> changes;
    int overlayChanges = 0;
};

struct ToolsFixture : ::testing::Test {
    void SetUp() override { setCurrentTool(Tool::Select); }
    void TearDown() override { setCurrentTool(Tool::Select); }
    void use(int tool) { tools.selectTool(t, tool); }
    void click(int x, int y, ImageTools::Modifiers m = {}) {
        tools.press(t, {x, y}, m);
        tools.release(t, {x, y}, m);
    }
    void drag(DimPoint from, DimPoint to, ImageTools::Modifiers m = {}) {
        tools.press(t, from, m);
        tools.move(t, {(from.x + to.x) / 2, (from.y + to.y) / 2}, m, true);
        tools.move(t, to, m, true);
        tools.release(t, to, m);
    }
    // Returns the i-th shape of a list; at is expected to succeed for that index.
    CDim& dim(int i, int list = 0) { return *t.lists[size_t(list)].at(i); }
    FakeTarget t;
    ImageTools tools;
};

TEST(ViewZoomTest, LadderStepsAndRoundTrips) {
    ViewZoom z;
    ASSERT_TRUE(z.zoomIn());
    // Zooming in from 1:1 steps by 5/4 (1 → 5/4 → 25/16); zooming out steps by 3/4 (1 → 3/4 →
    // 9/16), and each way retraces its rungs back to 1:1.
    EXPECT_EQ(z, (ViewZoom{5, 4}));
    ASSERT_TRUE(z.zoomIn());
    EXPECT_EQ(z, (ViewZoom{25, 16}));
    z.zoomOut();
    z.zoomOut();
    EXPECT_EQ(z, (ViewZoom{1, 1}));
    z.zoomOut();
    EXPECT_EQ(z, (ViewZoom{3, 4}));
    z.zoomOut();
    EXPECT_EQ(z, (ViewZoom{9, 16}));
    z.zoomIn();
    z.zoomIn();
    EXPECT_EQ(z, (ViewZoom{1, 1}));
}

TEST(ViewZoomTest, LadderEndsBeforeTheIntegersOverflow) {
    ViewZoom z;
    int steps = 0;
    while (z.zoomIn()) ++steps;
    EXPECT_GT(steps, 5);
    EXPECT_LE(z.ratio(), ViewZoom::MaxRatio);
    while (z.zoomOut()) ++steps;
    EXPECT_GE(z.ratio(), ViewZoom::MinRatio);
    // At the bottom rung the ratio is still at least MinRatio and the numerator is positive.
    EXPECT_GT(z.numerator, 0);
    // Every rung on the way back in is reachable and ends at 1:1.
    while (z.ratio() < 1.0) ASSERT_TRUE(z.zoomIn());
    EXPECT_EQ(z, (ViewZoom{1, 1}));
}

TEST(ViewZoomTest, PixelMappingIsExactOnEveryRung) {
    ViewZoom z;
    while (z.zoomOut()) {
    }
    do {
        for (int x = -40; x < 400; ++x) {
            // The window pixels of image pixel x all show x, and the next one starts where x ends.
            for (int64_t v = z.toView(x); v < z.toView(x + 1); ++v) ASSERT_EQ(z.toImage(v), x) << z.ratio();
            int64_t c = z.toViewCentre(x);
            // The centre is checked only when pixel x covers at least one view pixel, since below
            // 1:1 some image pixels cover none.
            if (z.toView(x + 1) > z.toView(x)) {
                ASSERT_EQ(z.toImage(c), x) << z.ratio() << " x=" << x;
            }
        }
        // toImage rounds down: mapping a view pixel to the image and back never lands past it.
        for (int64_t v = -40; v < 400; ++v) ASSERT_LE(z.toView(z.toImage(v)), v);
    } while (z.zoomIn());
}

TEST_F(ToolsFixture, EachToolMakesItsShape) {
    use(Tool::Counting);
    // A counting click makes a one-point CDimLine.
    click(10, 12);
    ASSERT_EQ(t.lists[0].GetCount(), 1);
    EXPECT_EQ(typeid(dim(0)), typeid(CDimLine));
    EXPECT_EQ(dim(0).count(), 1);

    use(Tool::DimensionLine);
    click(0, 0);
    // A move without the button held shows a rubber band from the first point to the cursor.
    tools.move(t, {20, 5}, {}, false);
    ASSERT_TRUE(tools.rubberBand());
    EXPECT_EQ(tools.rubberBand()->to, (DimPoint{20, 5}));
    click(30, 40);
    ASSERT_EQ(t.lists[0].GetCount(), 2);
    // The second click finishes the line: (0,0) to (30,40) is 50 long, and the rubber band goes
    // away.
    EXPECT_DOUBLE_EQ(dim(1).Length(1, 1), 50.0);
    EXPECT_FALSE(tools.rubberBand());

    use(Tool::Circle);
    click(0, 0);
    click(10, 0);
    EXPECT_EQ(typeid(dim(2)), typeid(CDimCircle));
    // An area of 25π means the two clicks 10 apart span the diameter, giving radius 5.
    EXPECT_NEAR(dim(2).Area(1, 1), 25 * M_PI, 1e-9);

    use(Tool::Polygon);
    click(0, 0);
    click(10, 0);
    click(10, 10);
    click(0, 10);
    // The double-click closes the ring, so the four corners give five points and an area of 100.
    tools.doubleClick(t, {0, 10});
    EXPECT_EQ(typeid(dim(3)), typeid(CDimPolygon));
    EXPECT_EQ(dim(3).count(), 5); // closed ring
    EXPECT_DOUBLE_EQ(dim(3).Area(1, 1), 100.0);

    use(Tool::Polyline);
    click(0, 0);
    click(10, 0);
    click(10, 10);
    // An open polyline keeps three points, with length 10 + 10 = 20.
    tools.doubleClick(t, {10, 10});
    EXPECT_EQ(dim(4).count(), 3);
    EXPECT_DOUBLE_EQ(dim(4).Length(1, 1), 20.0);

    use(Tool::FreehandLine);
    tools.press(t, {0, 0}, {});
    for (int x = 1; x <= 5; ++x) tools.move(t, {x, x}, {}, true);
    tools.move(t, {5, 5}, {}, true); // no repeated points
    tools.release(t, {5, 5}, {});
    // The press and five distinct moves give six points; the repeated (5,5) is not added.
    EXPECT_EQ(dim(5).count(), 6);

    use(Tool::FreehandArea);
    drag({0, 0}, {10, 10});
    EXPECT_EQ(typeid(dim(6)), typeid(CDimPolygon));
    // A freehand area ends closed, with its last point equal to its first.
    EXPECT_EQ(dim(6).points.front(), dim(6).points.back());

    use(Tool::DustMark);
    click(5, 5);
    click(15, 25);
    ASSERT_EQ(t.lists[8].GetCount(), 1);
    EXPECT_EQ(typeid(dim(0, 8)), typeid(CDimRect));
    // The two clicks are opposite corners, 10 by 20, so the area is 200. The rectangle lands in
    // list 8 while list 0 stays at seven shapes.
    EXPECT_DOUBLE_EQ(dim(0, 8).Area(1, 1), 200.0);
    EXPECT_EQ(t.lists[0].GetCount(), 7);
}

TEST_F(ToolsFixture, PointToolsSetOriginTargetAndTrace) {
    use(Tool::Origin);
    click(100, 50);
    EXPECT_EQ(t.origin, (DimPoint{100, 50}));
    use(Tool::Crosshair);
    click(7, 8);
    EXPECT_EQ(t.target, (DimPoint{7, 8}));
    use(Tool::Trace);
    click(3, 4);
    EXPECT_EQ(t.traceStart, (DimPoint{3, 4}));
    // The point tools only report positions to the target and add no shapes.
    EXPECT_EQ(t.lists[0].GetCount(), 0);
}

TEST_F(ToolsFixture, SelectingTheActiveToolAgainReturnsToSelect) {
    t.lists[0].Add({1, 1}, 0);
    use(Tool::Circle);
    EXPECT_EQ(currentTool(), Tool::Circle);
    // Picking a tool clears the current shape of the list (-1).
    EXPECT_EQ(t.lists[0].current, -1);
    use(Tool::Circle);
    EXPECT_EQ(currentTool(), Tool::Select);
}

TEST_F(ToolsFixture, AbandonedShapeIsDroppedAndPolylineIsFinishedByAnotherTool) {
    use(Tool::DimensionLine);
    click(5, 5);
    // A dimension line with only one point is discarded when the tool changes.
    use(Tool::Polyline); // the half-made line would be a count mark: gone
    EXPECT_EQ(t.lists[0].GetCount(), 0);
    click(0, 0);
    click(4, 0);
    click(4, 4);
    use(Tool::Counting);
    // Switching tools completes the open three-point polyline instead of dropping it.
    ASSERT_EQ(t.lists[0].GetCount(), 1);
    EXPECT_EQ(dim(0).count(), 3);
}

TEST_F(ToolsFixture, RoiDragRoundDragAndClickClears) {
    use(Tool::Roi);
    drag({50, 40}, {10, 20});
    // The dragged corners are put in order, so dragging from (50,40) to (10,20) gives
    // {10,20,50,40}.
    EXPECT_EQ(t.roiRect, (DimRect{10, 20, 50, 40}));
    t.round = true;
    drag({100, 100}, {130, 70}); // grows on all four sides by the vertical movement
    // The vertical movement is 30, so the round ROI grows by 30 on every side of (100,100).
    EXPECT_EQ(t.roiRect, (DimRect{70, 70, 130, 130}));
    click(5, 5);
    // A click without a drag clears the ROI.
    EXPECT_EQ(t.roiRect, DimRect{});
}

TEST_F(ToolsFixture, SelectDragsDimensionsOrTheRoi) {
    t.lists[0].Add({10, 10}, 1);
    t.lists[0].at(0)->AddPoint({30, 10});
    t.lists[0].Add({50, 50}, 0);
    t.lists[0].current = -1;
    t.roiRect = {100, 100, 200, 200};

    // Pressing within 3 pixels of a point drags the whole shape by (10,10): (10,10),(30,10)
    // becomes (21,19),(41,19).
    drag({11, 9}, {21, 19}); // within 3 pixels of the first point
    EXPECT_EQ(currentTool(), Tool::Select);
    EXPECT_EQ(dim(0).points[0], (DimPoint{21, 19}));
    EXPECT_EQ(dim(0).points[1], (DimPoint{41, 19}));
    EXPECT_EQ(dim(1).points[0], (DimPoint{50, 50})); // not selected: stays

    // Shift toggles the selection; then the selected count mark moves along.
    click(50, 50, {.shift = true});
    EXPECT_TRUE(dim(1).selected);
    drag({21, 19}, {31, 29});
    EXPECT_EQ(dim(1).points[0], (DimPoint{60, 60}));

    // Ctrl rotates about the current one's centre (its midpoint, 41,29) towards the mouse.
    t.lists[0].at(1)->selected = false;
    // Pressing on a point of the current shape, now (31,29), switches the tool to Move until
    // release.
    tools.press(t, {31, 29}, {});
    EXPECT_EQ(currentTool(), Tool::Move);
    // The centre is (41,29); rotating towards a point 10 above it swings the first point, 10 from
    // the centre, up to about (41,19).
    tools.move(t, {41, 19}, {.ctrl = true}, true); // straight up from the centre
    tools.release(t, {41, 19}, {});
    EXPECT_NEAR(dim(0).points[0].x, 41, 1);
    EXPECT_NEAR(dim(0).points[0].y, 19, 1);

    drag({150, 150}, {160, 140}); // nothing there, inside the ROI: the ROI moves
    // A drag that hits no shape but starts inside the ROI moves the ROI by (10,-10).
    EXPECT_EQ(t.roiRect, (DimRect{110, 90, 210, 190}));
    EXPECT_EQ(currentTool(), Tool::Select);
}

TEST_F(ToolsFixture, AmcListSnapsToEightsAndKeepsRegionsAtLeast64) {
    // Snapping rounds down to multiples of 8, even for negatives: 15 becomes 8 and -1 becomes -8.
    EXPECT_EQ(ImageTools::snapDown({15, -1}), (DimPoint{8, -8}));
    // A coordinate closer than 64 to the anchor is pushed to 64 away: x 40 becomes 8 + 64 = 72,
    // and y 200 is already far enough.
    EXPECT_EQ(ImageTools::pushOut({8, 8}, {40, 200}), (DimPoint{72, 200}));
    // Below the anchor the push goes the other way: x 90 becomes 100 - 64 = 36, while y 30 is
    // already 70 away.
    EXPECT_EQ(ImageTools::pushOut({100, 100}, {90, 30}), (DimPoint{36, 30}));
    t.listIndex = 7;
    use(Tool::DimensionLine);
    click(13, 21);
    click(30, 300);
    EXPECT_EQ(dim(0, 7).points[0], (DimPoint{8, 16}));
    // In list 7 both clicks snap, (13,21) to (8,16) and (30,300) to (24,296), then the second x is
    // pushed out to 72.
    EXPECT_EQ(dim(0, 7).points[1], (DimPoint{72, 296}));
}

TEST(ViewStatusTest, PaneTexts) {
    // The position is measured from the origin and scaled: (15-10) * 0.5 = 2.5 and (20-10) * 2 =
    // 20.0, with decimals only when the flag is set.
    EXPECT_EQ(positionText({15, 20}, {10, 20}, false, 2, 2), "pos=    5,    0");
    EXPECT_EQ(positionText({15, 20}, {10, 10}, true, 0.5, 2), "pos=  2.5, 20.0");
    EXPECT_EQ(pixelText(7), "pixel=  7");
    EXPECT_EQ(magnificationText(1, 1), "mag=1.000, 1.000");
    EXPECT_EQ(zoomText(5, 4), "zoom= 125%");
    EXPECT_EQ(focusText(3.25), "focus=  3.2");

    CDimList list;
    DimensionReading r{&list, 0, "", 1, 1, 640, 480, false, {}, std::nullopt};
    // With no shapes in list 0 the text shows the image size.
    EXPECT_EQ(dimensionText(r), "size=640.0x480.0");
    r.listIndex = 4;
    r.listName = "NN";
    // An empty named list other than 0 shows its number and name.
    EXPECT_EQ(dimensionText(r), "dimlist4 NN");
    list.Add({0, 0}, 1);
    list.at(0)->AddPoint({3, 4});
    // The (0,0)-(3,4) line is 5 long; lists other than 0 prefix the name.
    EXPECT_EQ(dimensionText(r), "NN line1=  5.0");
    r.listIndex = 0;
    r.sx = r.sy = 2;
    // A scale of 2 doubles the length to 10.
    EXPECT_EQ(dimensionText(r), "line1= 10.0");
    list.Add({0, 0}, 4);
    list.at(1)->AddPoint({10, 0});
    EXPECT_EQ(dimensionText(r), "line2=314.2"); // the area when there is one
    r.roiTool = true;
    r.roi = {0, 0, 10, 5};
    // With the ROI tool the ROI size is shown, scaled: 10x5 becomes 20x10.
    EXPECT_EQ(dimensionText(r), "size= 20.0x 10.0");
    r.dragBox = DimRect{5, 5, 8, 9};
    // A drag box in progress wins over the ROI: 3x4 scaled by 2 is 6x8.
    EXPECT_EQ(dimensionText(r), "size=  6.0x  8.0");
}

} // namespace
