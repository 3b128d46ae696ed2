/*
 * Builds shapes with a helper that adds each point and then calls Finish. The tests check the
 * measuring, region, clipping, transforming and centre methods of the dimension classes on small
 * integer coordinates. Open lines measure along their points and closed shapes by area, and the
 * two scale factors apply to x and y separately. Region tests use a rectangle or, when the round
 * flag is set, its inscribed circle. The last tests cover Tortuosity0 and Tortuosity1, including
 * the bend marks left on the line and the trace written to the log.
 */
#include "core/dimensions/CDimShapes.h"
#include "core/shell/Log.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
template <typename D> std::unique_ptr<D> shape(std::initializer_list<DimPoint> points) {
    auto dim = std::make_unique<D>();
    for (DimPoint p : points) dim->AddPoint(p);
    dim->Finish();
    return dim;
}
} // namespace

TEST(DimMeasure, LengthsExtentsDistancesAndAngles) {
    auto line = shape<CDimLine>({{0, 0}, {3, 4}, {3, 4}, {6, 0}});
    // The repeated point adds a zero step, so the length is 5 + 0 + 5 = 10. With x scaled by 2 and
    // y by 0.5, each leg becomes (6, 2).
    EXPECT_DOUBLE_EQ(line->Length(1, 1), 10.0);
    EXPECT_DOUBLE_EQ(line->Length(2, 0.5), std::hypot(6, 2) * 2);
    // x spans 0 to 6, and times 2 that gives 12.
    EXPECT_DOUBLE_EQ(line->XExtent(2), 12.0);
    EXPECT_DOUBLE_EQ(line->YExtent(0.5), 4.0);
    // From point 1 to point 3 the arc is the zero step plus the 5-long leg. Distance is the
    // straight gap: 6 from point 0 to point 3, and 0 between the repeated points.
    EXPECT_DOUBLE_EQ(line->ArcLength(1, 3, 1, 1), 5.0);
    EXPECT_DOUBLE_EQ(line->Distance(0, 3, 1, 1), 6.0);
    EXPECT_DOUBLE_EQ(line->Distance(1, 2, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(line->Angle(0, 1, 1, 1), std::atan2(4, 3));
    // An index past the end gives 0 rather than an angle.
    EXPECT_DOUBLE_EQ(line->Angle(0, 9, 1, 1), 0.0);
    EXPECT_EQ(line->Area(1, 1), 0.0);
}

TEST(DimMeasure, AreasOfTheClosedShapes) {
    auto square = shape<CDimPolygon>({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ASSERT_EQ(square->count(), 5); // closed by Finish
    // The 10 x 10 area at scales 0.5 and 2 stays 100.
    EXPECT_DOUBLE_EQ(square->Area(0.5, 2), 100.0);
    DimPoint centroid;
    square->Centre(centroid);
    EXPECT_EQ(centroid, (DimPoint{5, 5}));

    auto circle = shape<CDimCircle>({{0, 0}, {10, 0}, {99, 99}});
    EXPECT_EQ(circle->count(), 2); // a third point is refused
    // The two points are the ends of a diameter, giving radius 5, centre (5, 0) and bounds 0, -5,
    // 10, 5. The area is scaled by 2 x 3.
    EXPECT_EQ(circle->radius(), 5.0);
    EXPECT_DOUBLE_EQ(circle->Area(2, 3), 25 * std::numbers::pi * 6);
    EXPECT_EQ(circle->bounds, (DimRect{0, -5, 10, 5}));
    EXPECT_EQ(circle->AddPoint({1, 1}), -1);

    // Drawn from the bottom right to the top left: still a positive area.
    auto rect = shape<CDimRect>({{20, 30}, {10, 10}});
    EXPECT_DOUBLE_EQ(rect->Area(1, 1), 200.0);
    // The overlap is x 15 to 20 by y 10 to 20, so 5 x 10 = 50. A region beyond the right edge
    // gives 0.
    EXPECT_DOUBLE_EQ(rect->AreaInRect({15, 0, 100, 20}, false, 1, 1), 50.0);
    EXPECT_EQ(rect->AreaInRect({30, 0, 40, 5}, false, 1, 1), 0.0);
    // A circle or polygon that the region reaches counts with its whole area. A region that meets
    // only the corner (10, 5), or lies past (10, 10), counts nothing.
    EXPECT_DOUBLE_EQ(circle->AreaInRect({9, 4, 20, 20}, false, 1, 1), 25 * std::numbers::pi);
    EXPECT_EQ(circle->AreaInRect({10, 5, 20, 20}, false, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(square->AreaInRect({8, 8, 20, 20}, false, 1, 1), 100.0);
    EXPECT_EQ(square->AreaInRect({11, 11, 20, 20}, false, 1, 1), 0.0);
}

TEST(DimMeasure, RegionsRectangularAndRound) {
    DimRect box{0, 0, 10, 10};
    auto line = shape<CDimLine>({{-10, 5}, {20, 5}});
    EXPECT_TRUE(line->HitTest(box, false));
    // Only x 0 to 10 of the 30-long line lies in the box. In the round region the line crosses the
    // circle of radius 5 as a diameter, 10 pixels, and times the x scale of 2 that gives 20.
    EXPECT_DOUBLE_EQ(line->LengthInRect(box, false, 1, 1), 10.0);
    EXPECT_DOUBLE_EQ(line->LengthInRect(box, true, 2, 1), 20.0); // a diameter of the round region
    auto corner = shape<CDimLine>({{0, 0}, {1, 1}});
    EXPECT_TRUE(corner->HitTest(box, false));
    EXPECT_FALSE(corner->HitTest(box, true)); // the corner lies outside the inscribed circle
    auto mark = shape<CDimLine>({{10, 5}});
    EXPECT_FALSE(mark->HitTest(box, false)); // right edge is outside
    EXPECT_TRUE(mark->HitTest(box, true));   // on the circle
    // The point (-10, 5) lies in the left region.
    EXPECT_TRUE(line->AnyPointIn({-10, 0, 0, 10}, false));
    EXPECT_FALSE(line->AllPointsIn(box));
    EXPECT_TRUE(corner->AllPointsIn(box));
    EXPECT_TRUE(line->PointIn(1, {20, 5, 21, 6}, false));
    // Point 2 does not exist, so the test is false.
    EXPECT_FALSE(line->PointIn(2, box, false));
}

TEST(DimMeasure, ClippingKeepsThePartInside) {
    auto line = shape<CDimLine>({{-10, 5}, {5, 5}, {5, 30}});
    ASSERT_TRUE(line->ClipToRegion({0, 0, 10, 10}, false));
    // The part inside runs from the left edge x = 0 down to y = 10.
    EXPECT_EQ(line->points, (std::vector<DimPoint>{{0, 5}, {5, 5}, {5, 10}}));
    auto outside = shape<CDimLine>({{20, 20}, {30, 30}});
    // A line wholly outside reports false and keeps both of its points.
    EXPECT_FALSE(outside->ClipToRegion({0, 0, 10, 10}, false));
    EXPECT_EQ(outside->count(), 2);
    auto mark = shape<CDimLine>({{3, 3}});
    // A single point inside the round region stays.
    EXPECT_TRUE(mark->ClipToRegion({0, 0, 10, 10}, true));
    EXPECT_EQ(mark->count(), 1);
}

TEST(DimMeasure, ClosedShapesClipAsShapes) {
    // A region covering the left three quarters of a 20 x 20 square.
    const DimRect region{-5, -5, 15, 25};
    // The polygon's ring starts outside the right-hand region.
    for (DimRect keep : {region, DimRect{5, -5, 25, 25}}) {
        auto polygon = shape<CDimPolygon>({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
        ASSERT_TRUE(polygon->ClipToRegion(keep, false));
        // Each region covers 15 of the square's 20 columns, so the area is 15 x 20 = 300.
        EXPECT_DOUBLE_EQ(polygon->Area(1, 1), 300.0) << keep.left;
        EXPECT_EQ(polygon->points.front(), polygon->points.back()); // still closed
        // The widened check allows points to lie on the region's far edges.
        for (DimPoint p : polygon->points) EXPECT_TRUE(pointInRect(p, {keep.left, 0, keep.right + 1, 21}));
    }

    auto rect = shape<CDimRect>({{20, 20}, {0, 0}});
    ASSERT_TRUE(rect->ClipToRegion(region, false));
    // The rectangle stays a rectangle, cut to the overlap of 0 to 15 by 0 to 20.
    EXPECT_EQ(rect->bounds, (DimRect{0, 0, 15, 20}));
    EXPECT_DOUBLE_EQ(rect->Area(1, 1), 300.0);

    // A circle the region reaches keeps its size; one it misses goes.
    auto circle = shape<CDimCircle>({{0, 10}, {20, 10}});
    ASSERT_TRUE(circle->ClipToRegion(region, false));
    EXPECT_DOUBLE_EQ(circle->Area(1, 1), 100 * std::numbers::pi);
    auto far = shape<CDimCircle>({{40, 40}, {60, 40}});
    EXPECT_FALSE(far->ClipToRegion(region, false));

    // A polygon around the whole region becomes the region; one beside it goes.
    auto around = shape<CDimPolygon>({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}});
    ASSERT_TRUE(around->ClipToRegion({0, 0, 10, 10}, false));
    // The 100 x 100 polygon cut by a 10 x 10 region is left with area 100.
    EXPECT_DOUBLE_EQ(around->Area(1, 1), 100.0);
    auto beside = shape<CDimPolygon>({{30, 0}, {40, 0}, {40, 10}});
    EXPECT_FALSE(beside->ClipToRegion({0, 0, 10, 10}, false));

    // A round region cuts the square to about the inscribed circle's area.
    auto inRound = shape<CDimPolygon>({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    ASSERT_TRUE(inRound->ClipToRegion({0, 0, 40, 40}, true));
    // The circle of radius 20 has area 400 pi, and the cut ring must come within 3 percent of it.
    EXPECT_NEAR(inRound->Area(1, 1), 400 * std::numbers::pi, 400 * std::numbers::pi * 0.03);
    auto rectInRound = shape<CDimRect>({{0, 0}, {40, 40}});
    ASSERT_TRUE(rectInRound->ClipToRegion({10, 10, 30, 30}, true));
    // The rectangle takes the bounds of the round region.
    EXPECT_EQ(rectInRound->bounds, (DimRect{10, 10, 30, 30}));
}

TEST(DimMeasure, RotationScalingMovingAndPoints) {
    auto line = shape<CDimLine>({{10, 0}, {20, 0}});
    line->Rotate(90 * 0.017453292519444445, 0, 0);
    // Rotation about (0, 0) turns (10, 0) into (0, -10) and (20, 0) into (0, -20).
    EXPECT_EQ(line->points[0], (DimPoint{0, -10}));
    EXPECT_EQ(line->points[1], (DimPoint{0, -20}));
    line->MoveTo({5, 5});
    // MoveTo puts the first point at (5, 5), a shift of (5, 15) that takes the second point from
    // (0, -20) to (5, -5).
    EXPECT_EQ(line->points[1], (DimPoint{5, -5}));
    line->Scale(3, 2);
    // Scale(3, 2) multiplies by 3/2 and truncates toward zero, so 7.5 and -7.5 become 7 and -7.
    EXPECT_EQ(line->points[1], (DimPoint{7, -7}));
    line->Scale(1, 0); // ignored
    EXPECT_EQ(line->points[1], (DimPoint{7, -7}));

    auto diagonal = shape<CDimLine>({{0, 0}, {10, 20}});
    DimPoint p;
    ASSERT_TRUE(diagonal->PointAtFraction(0.55, p));
    // Fraction 0.55 of (10, 20) is (5.5, 11), truncated to (5, 11). A quarter of the length gives
    // (2.5, 5), which becomes (2, 5).
    EXPECT_EQ(p, (DimPoint{5, 11}));
    ASSERT_TRUE(diagonal->PointAtLength(diagonal->Length(1, 1) / 4, p));
    EXPECT_EQ(p, (DimPoint{2, 5}));
    // The point (3, -3) is within 3 of (0, 0) on each axis and hits, while (4, 0) is 4 away and
    // misses.
    EXPECT_TRUE(diagonal->HitFirstPoint({3, -3}));
    EXPECT_FALSE(diagonal->HitFirstPoint({4, 0}));
    // RemovePoint returns the number of points left.
    EXPECT_EQ(diagonal->RemovePoint(0), 1);
    diagonal->Clear();
    // With no points left there is nowhere to place the point, so the call fails.
    EXPECT_FALSE(diagonal->PointAtFraction(0.5, p));
}

TEST(DimMeasure, CrossLinesAndPerpendiculars) {
    auto line = shape<CDimLine>({{0, 0}, {20, 0}});
    line->colour = 0x123456;
    auto cross = line->MakeCrossLine(10);
    EXPECT_EQ(cross->colour, 0x123456u);
    // The cross line sits at the midpoint (10, 0), perpendicular to the line and 10 long. A length
    // of 0 takes the line's own length, 20. Both cross lines copy the colour.
    EXPECT_EQ(cross->points, (std::vector<DimPoint>{{10, -5}, {10, 5}}));
    auto whole = line->MakeCrossLine(0);
    EXPECT_EQ(whole->points, (std::vector<DimPoint>{{10, -10}, {10, 10}}));
    CDimLine a, b;
    ASSERT_TRUE(line->MakePerpendiculars(a, b));
    // Both perpendiculars start at the first point and take the line's length of 20, one on each
    // side.
    EXPECT_EQ(a.points, (std::vector<DimPoint>{{0, 0}, {0, 20}}));
    EXPECT_EQ(b.points, (std::vector<DimPoint>{{0, 0}, {0, -20}}));
    auto single = shape<CDimLine>({{1, 1}});
    // A single point has no direction, so no perpendiculars are made.
    EXPECT_FALSE(single->MakePerpendiculars(a, b));
}

TEST(DimMeasure, CentresOfEachShape) {
    DimPoint p;
    double x = 0, y = 0;
    auto line = shape<CDimLine>({{0, 0}, {50, 50}, {5, 0}});
    line->CentreD(p, x, y);
    // The line's centre is midway between its first and last points, (2.5, 0), ignoring (50, 50).
    // The integer point truncates this to (2, 0).
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(p, (DimPoint{2, 0}));
    auto rect = shape<CDimRect>({{0, 0}, {9, 4}});
    rect->CentreD(p, x, y);
    // The rectangle's centre lies halfway between its corners.
    EXPECT_EQ(x, 4.5);
    EXPECT_EQ(y, 2.0);
    auto circle = shape<CDimCircle>({{0, 0}, {0, 8}});
    circle->Centre(p);
    // The circle's centre is the middle of its diameter.
    EXPECT_EQ(p, (DimPoint{0, 4}));
    CDim bare;
    bare.AddPoint({7, 8});
    bare.Centre(p);
    // A bare CDim with one point centres on that point.
    EXPECT_EQ(p, (DimPoint{7, 8}));
}

TEST(DimTortuosity, StraightLinesAndCircles) {
    auto straight = shape<CDimLine>({{0, 0}, {100, 0}});
    int count = -1;
    // A straight line's path equals its chord, a ratio of 1. Tortuosity1 finds no bend and sets
    // count to 0.
    EXPECT_EQ(straight->Tortuosity0(), 1.0);
    EXPECT_EQ(straight->Tortuosity1(1, 1, count), 0.0);
    EXPECT_EQ(count, 0);
    auto circle = shape<CDimCircle>({{0, 0}, {10, 0}});
    EXPECT_EQ(circle->Tortuosity0(), 1.0);
    auto bent = shape<CDimLine>({{0, 0}, {3, 4}, {6, 0}});
    // The ratio is the path of 10 over the chord of 6. An empty polygon gives 0.
    EXPECT_DOUBLE_EQ(bent->Tortuosity0(), 10.0 / 6.0);
    CDimPolygon polygon;
    EXPECT_EQ(polygon.Tortuosity0(), 0.0);
}

TEST(DimTortuosity, ZigzagCountsThreeBends) {
    // Resetting the parameters keeps settings left by earlier tests out of this one.
    tortuosityParams() = TortuosityParams{};
    auto zigzag = shape<CDimLine>({{0, 0}, {30, 0}, {60, 30}, {90, 0}, {120, 30}, {150, 0}});
    int count = 0;
    double leg = std::hypot(30, 30);
    double total = 30 + 4 * leg;
    // The first bend runs from the start to the first turn back; the later ones are straight legs.
    double sum = (30 + leg) / std::hypot(60, 30) - 1;
    // Three bends are found, and four marks record the start and the turns at (60, 30), (90, 0)
    // and (120, 30).
    EXPECT_DOUBLE_EQ(zigzag->Tortuosity1(1, 1, count), 2 * sum / total);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(zigzag->marks, (std::vector<DimPoint>{{0, 0}, {60, 30}, {90, 0}, {120, 30}}));
    // Scaled units: legs below "minlength" merge, so with scale 0.1 nothing is long enough to bend.
    EXPECT_EQ(zigzag->Tortuosity1(0.1, 0.1, count), 0.0);
    EXPECT_EQ(count, 0);
}

TEST(DimTortuosity, ShortStepsMergeIntoOneStepAndTheTraceLogsIt) {
    TempDir dir;
    ProcessStateGuard guard;
    useTestSettings(dir);
    // Logging is enabled and the trace flag set so that Tortuosity1 writes its steps to the log
    // file. The file is read back after both are switched off.
    enableLog(true);
    tortuosityParams() = TortuosityParams{};
    tortuosityParams().trace = true;
    auto wiggle = shape<CDimLine>({{0, 0}, {3, 0}, {6, 2}, {9, 0}, {12, 2}});
    int count = -1;
    EXPECT_EQ(wiggle->Tortuosity1(1, 1, count), 0.0);
    EXPECT_EQ(count, 0);
    tortuosityParams().trace = false;
    enableLog(false);
    // Step 4, measured from point 0 to (12, 2), spans hypot(12, 2) = 12.17.
    std::string log = readFileText(logFileName());
    // Steps 1 to 3 are skipped; the last is measured from point 0.
    EXPECT_NE(log.find("  4\t  0\t  12.17\t"), std::string::npos) << log;
    EXPECT_EQ(log.find("  2\t  1\t"), std::string::npos);
}
