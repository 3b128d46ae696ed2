// Grid pictures: the metafile reader, its playback and the shipped Chalkley grid.

#include "core/analysis/document/ChalkleyGrid.h"
#include "core/analysis/document/GridMetafile.h"
#include "support/RecordingDrawContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {
const std::string shippedGrid = std::string(ORVALIS_SOURCE_DIR) + "/data/chalkley.wmf";

GridMetafile parsed(const std::vector<uint8_t>& bytes) {
    GridMetafile m;
    EXPECT_TRUE(m.parse(bytes.data(), bytes.size()));
    return m;
}
} // namespace

// The shipped file is what the generator makes; ORVALIS_WRITE_DATA=1 rewrites it
// (scripts/make-chalkley-grid.sh).
TEST(ChalkleyGrid, ShippedFileIsTheGeneratorsOutput) {
    const std::vector<uint8_t> made = chalkleyGridMetafile();
    if (const char* write = std::getenv("ORVALIS_WRITE_DATA"); write && std::string(write) == "1")
        writeFileBytes(shippedGrid, made);
    EXPECT_EQ(readFileBytes(shippedGrid), made);
}

TEST(ChalkleyGrid, TwentyFivePointsInsideTheCircleAndSeeded) {
    const auto points = chalkleyPoints({});
    ASSERT_EQ(points.size(), 25u);
    for (DrawPoint p : points) {
        const double dx = p.x - 500, dy = p.y - 500;
        EXPECT_LE(dx * dx + dy * dy, 484.0 * 484.0);
    }
    EXPECT_EQ(chalkleyPoints({}), points);
    ChalkleyGridSpec other;
    other.seed = 7;
    EXPECT_NE(chalkleyPoints(other), points);
}

TEST(ChalkleyGrid, PlaysAsCircleAndDotsScaledIntoTheSquare) {
    GridMetafile grid;
    ASSERT_TRUE(grid.load(shippedGrid));
    RecordingDrawContext dc;
    grid.play(dc, 100, 0, 600, 500); // a 500-pixel square: half the picture's units
    auto ellipses = dc.ofKind(DrawCall::Kind::Ellipse);
    ASSERT_EQ(ellipses.size(), 26u);
    EXPECT_EQ(ellipses[0].left, 100);
    EXPECT_EQ(ellipses[0].top, 0);
    EXPECT_EQ(ellipses[0].right, 600);
    EXPECT_EQ(ellipses[0].bottom, 500);
    const auto points = chalkleyPoints({});
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(ellipses[i + 1].left, 100 + (points[i].x - 8) / 2 + ((points[i].x - 8) % 2 != 0));
        EXPECT_EQ(ellipses[i + 1].right - ellipses[i + 1].left, 8);
    }
    // The circle is hollow, the dots filled.
    auto brushes = dc.ofKind(DrawCall::Kind::Brush);
    ASSERT_GE(brushes.size(), 3u);
    EXPECT_EQ(brushes[1].brush.style, BrushStyle::Hollow);
    EXPECT_EQ(brushes[2].brush.style, BrushStyle::Solid);
}

TEST(GridMetafile, PlaysLinesShapesPensAndWindow) {
    std::vector<WmfRecord> records{
        {0x02FB, std::vector<int16_t>(9, 0)},                    // a font: takes object slot 0
        {GridMetafile::CreatePenIndirect, {2, 4, 0, 0x00FF, 0}}, // slot 1: dotted red pen, width 4
        {GridMetafile::SelectObject, {1}},
        {GridMetafile::SelectObject, {0}},      // the font changes nothing drawn
        {GridMetafile::SetWindowOrg, {10, 20}}, // y, x
        {GridMetafile::SetWindowExt, {100, 200}},
        {GridMetafile::MoveTo, {10, 20}},
        {GridMetafile::LineTo, {110, 220}},
        {GridMetafile::Polyline, {3, 20, 10, 120, 10, 120, 60}},
        {GridMetafile::Polygon, {2, 20, 10, 220, 110}},
        {GridMetafile::Rectangle, {60, 120, 10, 20}},
        {0x0817, {0, 0, 0, 0, 0, 0, 0, 0}},   // an arc: not part of grid pictures
        {GridMetafile::Polyline, {50, 1, 2}}, // claims more points than it holds
        {GridMetafile::SelectObject, {7}},    // outside the table
        {GridMetafile::DeleteObject, {1}},
    };
    GridMetafile m = parsed(buildMetafile(records, 2));
    ASSERT_EQ(m.records().size(), records.size());
    RecordingDrawContext dc;
    m.play(dc, 0, 0, 400, 200); // two pixels per unit in x and y
    auto lines = dc.ofKind(DrawCall::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<DrawPoint>{{0, 0}, {400, 200}}));
    auto polylines = dc.ofKind(DrawCall::Kind::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].points, (std::vector<DrawPoint>{{0, 0}, {200, 0}, {200, 100}}));
    ASSERT_EQ(dc.count(DrawCall::Kind::Polygon), 1u);
    auto rects = dc.ofKind(DrawCall::Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].right, 200);
    EXPECT_EQ(rects[0].bottom, 100);
    auto pens = dc.ofKind(DrawCall::Kind::Pen);
    ASSERT_EQ(pens.size(), 3u); // the default, the selected pen, the same pen once the window is scaled
    EXPECT_EQ(pens[1].pen.width, 4);
    EXPECT_EQ(pens[2].pen, (DrawPen{PenStyle::Dot, 8, 0x0000FF}));
}

TEST(GridMetafile, MissingShortOrDamagedFilesLeaveNoPicture) {
    TempDir dir;
    GridMetafile m;
    EXPECT_FALSE(m.load(dir.file("none.wmf")));
    std::vector<uint8_t> bytes = chalkleyGridMetafile();
    writeFileBytes(dir.file("short.wmf"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 10));
    EXPECT_FALSE(m.load(dir.file("short.wmf")));
    EXPECT_TRUE(m.empty());
    std::vector<uint8_t> badRecord = bytes;
    badRecord[18] = 0xFF, badRecord[19] = 0xFF; // first record claims more than the file holds
    EXPECT_FALSE(m.parse(badRecord.data(), badRecord.size()));
    EXPECT_TRUE(m.empty());
    std::vector<uint8_t> huge = bytes;
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF; // size field of 8 GB
    writeFileBytes(dir.file("huge.wmf"), huge);
    EXPECT_FALSE(m.load(dir.file("huge.wmf")));
}

// Damaged pictures never read or write outside their bytes (run under the sanitizers).
TEST(GridMetafile, SurvivesRandomDamage) {
    const std::vector<uint8_t> good = chalkleyGridMetafile();
    std::mt19937 random(42);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + int(random() % 8);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = uint8_t(random());
        if (round % 3 == 0) bytes.resize(random() % bytes.size());
        GridMetafile m;
        m.parse(bytes.data(), bytes.size());
        RecordingDrawContext dc;
        m.play(dc, 0, 0, 300, 300);
    }
}
