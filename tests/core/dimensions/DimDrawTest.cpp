/*
 * Draws dimension shapes and a dimension list into a RecordingDrawContext and checks the recorded
 * calls, grouped by kind through count and ofKind. Thin lines appear as one polyline, while single
 * points and the later points of a highlighted line appear as crosses. Wide lines appear as a
 * hollow outline polygon, closed shapes as an ellipse, rectangle or polygon, and tortuosity marks
 * as small diamonds. The number passed to Draw and the label make up the text, and the highlight
 * flag or selected state sets the pen style.
 */
#include "core/dimensions/CDimList.h"
#include "core/dimensions/CDimShapes.h"
#include "support/RecordingDrawContext.h"

#include <gtest/gtest.h>

using Kind = DrawCall::Kind;

TEST(DimDraw, ThinLinesAreAPolylineWithTheLabelBelowTheText) {
    CDimLine line;
    line.colour = 0x00FF00;
    line.label = "loop";
    line.AddPoint({1, 2});
    line.AddPoint({11, 2});
    RecordingDrawContext dc;
    // The pen is solid, 1 wide and in the line's colour. The text is the number, a newline and the
    // label, placed at the first point.
    line.Draw(dc, false, "3");
    ASSERT_EQ(dc.count(Kind::Polyline), 1u);
    EXPECT_EQ(dc.ofKind(Kind::Polyline)[0].points, (std::vector<DrawPoint>{{1, 2}, {11, 2}}));
    EXPECT_EQ(dc.ofKind(Kind::Pen)[0].pen, (DrawPen{PenStyle::Solid, 1, 0x00FF00}));
    ASSERT_EQ(dc.count(Kind::Text), 1u);
    EXPECT_EQ(dc.ofKind(Kind::Text)[0].text, "3\nloop");
    EXPECT_EQ(dc.ofKind(Kind::Text)[0].points[0], (DrawPoint{1, 2}));
    EXPECT_EQ(dc.ofKind(Kind::TextColour)[0].colour, 0x00FF00u);

    // Highlighted: dotted, with crosses at the later points, and no text when none is given.
    dc.clear();
    // With one later point there is one cross, made of two Line calls. The empty number yields no
    // text even though a label is set.
    line.Draw(dc, true, "");
    EXPECT_EQ(dc.ofKind(Kind::Pen)[0].pen.style, PenStyle::Dot);
    EXPECT_EQ(dc.count(Kind::Line), 2u);
    EXPECT_EQ(dc.count(Kind::Text), 0u);
}

TEST(DimDraw, CountMarksAreCrosses) {
    CDimLine mark;
    mark.AddPoint({10, 20});
    mark.selected = true;
    RecordingDrawContext dc;
    // A set selected flag gives the dotted pen even though Draw is not asked to highlight.
    mark.Draw(dc, false, "");
    EXPECT_EQ(dc.ofKind(Kind::Pen)[0].pen.style, PenStyle::Dot);
    auto lines = dc.ofKind(Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    // Each arm of the cross reaches 3 pixels to either side of the point.
    EXPECT_EQ(lines[0].points, (std::vector<DrawPoint>{{7, 20}, {13, 20}}));
    EXPECT_EQ(lines[1].points, (std::vector<DrawPoint>{{10, 17}, {10, 23}}));
}

TEST(DimDraw, WideLinesDrawTheirOutline) {
    CDimLine line;
    line.width = 4;
    line.AddPoint({0, 0});
    line.AddPoint({10, 0});
    line.AddPoint({10, 10});
    ASSERT_EQ(line.outline.size(), 6u);
    // One side of the bend runs outside the corner, the other inside it.
    EXPECT_EQ(line.outline, (std::vector<DimPoint>{{0, 2}, {8, 2}, {8, 10}, {12, 10}, {12, -2}, {0, -2}}));
    RecordingDrawContext dc;
    line.Draw(dc, false, "");
    // A wide line draws only its outline, as a polygon with a hollow brush, and no centre
    // polyline.
    EXPECT_EQ(dc.count(Kind::Polyline), 0u);
    ASSERT_EQ(dc.count(Kind::Polygon), 1u);
    EXPECT_EQ(dc.ofKind(Kind::Brush)[0].brush.style, BrushStyle::Hollow);

    // A very sharp turn does not send the corner far away.
    CDimLine spike;
    spike.width = 6;
    spike.AddPoint({0, 0});
    spike.AddPoint({100, 0});
    spike.AddPoint({0, 1});
    // Every outline point stays within a Manhattan distance of 70 from (50, 0), the middle of the
    // first leg.
    for (DimPoint p : spike.outline) EXPECT_LE(std::abs(p.x - 50) + std::abs(p.y), 70);
}

TEST(DimDraw, ClosedShapesAndTortuosityMarks) {
    RecordingDrawContext dc;
    CDimCircle circle;
    circle.AddPoint({0, 0});
    circle.AddPoint({0, 10});
    // The two points are the ends of a diameter, so centre (0, 5) and radius 5 give the box -5, 0,
    // 5, 10.
    circle.Draw(dc, false, "");
    ASSERT_EQ(dc.count(Kind::Ellipse), 1u);
    auto e = dc.ofKind(Kind::Ellipse)[0];
    EXPECT_EQ((std::vector<int>{e.left, e.top, e.right, e.bottom}), (std::vector<int>{-5, 0, 5, 10}));

    CDimRect rect;
    rect.AddPoint({4, 4});
    rect.AddPoint({1, 2});
    // Corners given as bottom right then top left are normalised to left 1, top 2, right 4, bottom
    // 4.
    rect.Draw(dc, false, "");
    auto r = dc.ofKind(Kind::Rectangle)[0];
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{1, 2, 4, 4}));

    CDimPolygon polygon;
    for (DimPoint p : {DimPoint{0, 0}, DimPoint{5, 0}, DimPoint{0, 5}}) polygon.AddPoint(p);
    // Finish closes the ring by repeating the first point, so three points are drawn as four.
    polygon.Finish();
    polygon.Draw(dc, false, "");
    EXPECT_EQ(dc.ofKind(Kind::Polygon).back().points.size(), 4u);

    dc.clear();
    CDimLine line;
    line.marks = {{5, 5}};
    line.AddPoint({0, 0});
    line.AddPoint({9, 9});
    // At width 1 the line draws no outline, so the only polygon is the mark: a diamond reaching 3
    // pixels from (5, 5) along each axis.
    line.Draw(dc, false, "");
    ASSERT_EQ(dc.count(Kind::Polygon), 1u);
    EXPECT_EQ(dc.ofKind(Kind::Polygon)[0].points, (std::vector<DrawPoint>{{5, 2}, {8, 5}, {5, 8}, {2, 5}}));
}

TEST(DimDraw, ListsNumberTheirDimensionsAndHighlightTheCurrentOne) {
    CDimList list;
    list.Add({0, 0}, 0);
    list.Add({5, 5}, 0);
    list.at(1)->AddPoint({6, 6});
    list.current = 1;
    RecordingDrawContext dc;
    // DrawAll numbers dimensions from 1. With no labels, each text is the number followed by a
    // newline. Index 1 is current and gets the dotted pen, and dimension 0 uses the list's
    // DefaultColour.
    list.DrawAll(dc, true);
    auto texts = dc.ofKind(Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "1\n");
    EXPECT_EQ(texts[1].text, "2\n");
    auto pens = dc.ofKind(Kind::Pen);
    EXPECT_EQ(pens[0].pen.style, PenStyle::Solid);
    EXPECT_EQ(pens[1].pen.style, PenStyle::Dot);
    EXPECT_EQ(pens[0].pen.colour, CDimList::DefaultColour);
    dc.clear();
    list.hidden = true;
    // A hidden list records no calls at all.
    list.DrawAll(dc, true);
    EXPECT_TRUE(dc.calls.empty());
}
