/*
 * Checks CDimList storage through Archive, its dust mask file wrapper, its editing operations and
 * its CSV export. A stored list begins with a 16-bit count. Each dimension follows as a class
 * record, given by name the first time and by index afterwards, and then a version 3 record of
 * colour, width, label, point count and points. Loading must also accept versions 1 and 2 and an
 * older form, rebuild derived data such as closure and outlines, and throw ArchiveError on damaged
 * input. Operations are traced with small coordinates so that sums, moves, rotations, scaling and
 * clipping can be checked exactly.
 */
#include "core/dimensions/CDimList.h"
#include "core/dimensions/CDimShapes.h"
#include "core/dimensions/DimListCsv.h"
#include "core/dimensions/DimListFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace {
// Stores the whole list into a byte vector. loadList reads such bytes back the same way into a
// fresh list.
std::vector<uint8_t> storeList(CDimList& list) {
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    list.Serialize(ar);
    return bytes;
}

CDimList loadList(std::vector<uint8_t> bytes) {
    CDimList list;
    Archive ar(bytes, Archive::Mode::Load);
    list.Serialize(ar);
    return list;
}

void classRecord(Archive& ar, const char* name) {
    // Writes a class record the way the expected streams do: 0xFFFF, schema 1, the name's length
    // and then the name.
    ar << uint16_t(0xFFFF) << uint16_t(1) << uint16_t(std::strlen(name));
    ar.writeString(name);
}
} // namespace

TEST(DimListStore, WritesEachDimensionAsAVersion3Record) {
    CDimList list;
    list.colour = 0x00AABBCC;
    list.width = 3;
    // Dimensions added to the list take its colour and width, so both records below carry
    // 0x00AABBCC and 3.
    list.Add({1, 2}, 0);
    list.at(0)->AddPoint({3, 4});
    list.at(0)->label = "cap";
    list.Add({5, 6}, 0);
    std::vector<uint8_t> bytes = storeList(list);
    std::vector<uint8_t> expected;
    {
        Archive ar(expected, Archive::Mode::Store);
        ar << uint16_t(2);
        classRecord(ar, "CDimLine");
        ar << int32_t(3) << int32_t(0x00AABBCC) << int32_t(3) << "cap" << uint16_t(2);
        ar << int32_t(1) << int32_t(2) << int32_t(3) << int32_t(4);
        ar << uint16_t(0x8001); // the class again, by its index
        ar << int32_t(3) << int32_t(0x00AABBCC) << int32_t(3) << "" << uint16_t(1) << int32_t(5)
           << int32_t(6);
    }
    EXPECT_EQ(bytes, expected);
}

TEST(DimListStore, RoundTripsEveryShapeAndRebuildsDerivedData) {
    CDimList list;
    list.width = 5;
    list.Add({0, 0}, CDimList::KindCircle);
    list.at(0)->AddPoint({10, 0});
    list.Add({0, 0}, CDimList::KindRect);
    list.at(1)->AddPoint({4, 4});
    list.Add({0, 0}, CDimList::KindPolygon);
    list.at(2)->AddPoint({4, 0});
    list.at(2)->AddPoint({0, 4});
    list.at(2)->Finish();
    list.Add({0, 0}, 0);
    list.at(3)->AddPoint({10, 0});
    // After a store and load, the four shapes keep their classes and areas. The circle's diameter
    // of 10 gives 25 pi, the 4 x 4 rectangle gives 16, and the triangle, closed back to 4 points,
    // gives 8. The line's width of 5 came from the list at Add, and its 4-point outline is
    // rebuilt. current comes back as -1.
    CDimList back = loadList(storeList(list));
    ASSERT_EQ(back.GetCount(), 4);
    EXPECT_EQ(back.current, -1);
    EXPECT_NE(dynamic_cast<CDimCircle*>(back.at(0)), nullptr);
    EXPECT_DOUBLE_EQ(back.at(0)->Area(1, 1), 25 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(back.at(1)->Area(1, 1), 16);
    EXPECT_EQ(back.at(2)->count(), 4);
    EXPECT_DOUBLE_EQ(back.at(2)->Area(1, 1), 8);
    EXPECT_EQ(static_cast<CDimLine*>(back.at(3))->outline.size(), 4u);
    EXPECT_EQ(back.at(3)->width, 5);
}

TEST(DimListStore, ReadsTheOlderRecordVersions) {
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        ar << uint16_t(3);
        classRecord(ar, "CDimPolygon");
        // The first record begins with 255 and carries only a point count and three points, with
        // no colour, width or label. It loads with width 1 and colour 0x0000FF, closed to 4
        // points, with area 6 x 6 / 2 = 18.
        ar << int32_t(255) << uint16_t(3) << int32_t(0) << int32_t(0) << int32_t(6) << int32_t(0)
           << int32_t(0) << int32_t(6);
        // The version 1 record holds colour, width and points but no label. The version 2 record
        // here has a point count of 0.
        ar << uint16_t(0x8001) << int32_t(1) << int32_t(0x00FF00) << int32_t(2) << uint16_t(1) << int32_t(7)
           << int32_t(8);
        ar << uint16_t(0x8001) << int32_t(2) << int32_t(0x0000AA) << int32_t(4) << uint16_t(0);
    }
    CDimList list = loadList(bytes);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.at(0)->colour, 0x0000FFu); // the oldest records show in red
    EXPECT_EQ(list.at(0)->width, 1);
    EXPECT_EQ(list.at(0)->count(), 4); // closed on reading
    EXPECT_DOUBLE_EQ(list.at(0)->Area(1, 1), 18);
    EXPECT_EQ(list.at(1)->colour, 0x00FF00u);
    EXPECT_EQ(list.at(1)->width, 2);
    EXPECT_EQ(list.at(1)->label, "");
    EXPECT_EQ(list.at(2)->width, 4);
    EXPECT_EQ(list.at(2)->count(), 0);
}

TEST(DimListStore, BadFilesFailCleanly) {
    auto build = [](auto&& body) {
        std::vector<uint8_t> bytes;
        Archive ar(bytes, Archive::Mode::Store);
        ar << uint16_t(1);
        body(ar);
        return bytes;
    };
    std::vector<std::vector<uint8_t>> bad = {
        // A point count larger than the file holds.
        build([](Archive& ar) {
            classRecord(ar, "CDimLine");
            // After the label, the 16-bit count is 0xFFFF and a 32-bit count of 0x40000000
            // follows, far more points than there are bytes left.
            ar << int32_t(3) << int32_t(0) << int32_t(1) << "" << uint16_t(0xFFFF) << uint32_t(0x40000000);
        }),
        // An unknown class.
        build([](Archive& ar) { classRecord(ar, "CDimSpline"); }),
        // A record version nobody wrote.
        build([](Archive& ar) {
            classRecord(ar, "CDimLine");
            ar << int32_t(7) << int32_t(0);
        }),
        // Not a dimension at all.
        build([](Archive& ar) {
            classRecord(ar, "CStringArray");
            ar << uint16_t(0);
        }),
    };
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(loadList(bad[i]), ArchiveError) << i;

    CDimList list;
    list.Add({1, 1}, CDimList::KindPolygon);
    list.at(0)->AddPoint({9, 1});
    list.at(0)->label = "x";
    std::vector<uint8_t> good = storeList(list);
    // Every prefix of a good file, from empty up to one byte short, must throw rather than yield a
    // partial list.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(loadList(std::vector<uint8_t>(good.begin(), good.begin() + long(n))), ArchiveError) << n;
}

TEST(DimListStore, DustMaskFilesReadBackAndBadOnesLeaveTheListAlone) {
    TempDir dir;
    CDimList list;
    list.Add({2, 3}, 0);
    std::string error;
    ASSERT_TRUE(writeDimListFile(dir.file("a.dm"), list, error)) << error;
    CDimList back;
    back.Add({9, 9}, 0);
    // Reading replaces the list's contents: the dimension at (9, 9) is gone and only the written
    // one remains.
    ASSERT_TRUE(readDimListFile(dir.file("a.dm"), back, error)) << error;
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.at(0)->points[0], (DimPoint{2, 3}));
    writeFileBytes(dir.file("bad.dm"), {1, 0, 0xFF});
    // A damaged file fails with a message and leaves the list holding its one dimension. A missing
    // file also fails.
    EXPECT_FALSE(readDimListFile(dir.file("bad.dm"), back, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_FALSE(readDimListFile(dir.file("none.dm"), back, error));
}

TEST(DimListOps, AddRemoveAndSums) {
    CDimList list;
    // Add returns the new index and makes it current. Kind 4 makes a circle, 5 a polygon, 6 a
    // rectangle and 1 a plain CDimLine, which is checked by exact class.
    EXPECT_EQ(list.Add({0, 0}, 4), 0);
    EXPECT_EQ(list.Add({0, 0}, 5), 1);
    EXPECT_EQ(list.Add({0, 0}, 6), 2);
    EXPECT_EQ(list.Add({0, 0}, 1), 3);
    EXPECT_NE(dynamic_cast<CDimCircle*>(list.at(0)), nullptr);
    EXPECT_NE(dynamic_cast<CDimPolygon*>(list.at(1)), nullptr);
    EXPECT_NE(dynamic_cast<CDimRect*>(list.at(2)), nullptr);
    EXPECT_EQ(&list.at(3)->classInfo(), &CDimLine::staticClassInfo());
    EXPECT_EQ(list.current, 3);
    list.at(0)->AddPoint({0, 2});
    list.at(2)->AddPoint({2, 3});
    list.at(3)->AddPoint({3, 4});
    EXPECT_DOUBLE_EQ(list.TotalLength(1, 1), 2 + std::hypot(2, 3) + 5);
    EXPECT_DOUBLE_EQ(list.TotalArea(1, 1), std::numbers::pi + 6);
    // The line at scale 2 measures 10, and an index past the end gives 0.
    EXPECT_DOUBLE_EQ(list.Length(3, 2, 2), 10);
    EXPECT_EQ(list.Length(9, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(list.XExtent(3, 1), 3);
    // All four dimensions have a point at the origin, which lies inside the region.
    EXPECT_EQ(list.CountHits({-1, -1, 1, 1}, false), 4);
    EXPECT_EQ(list.CountPointHits({-1, -1, 1, 1}, false), 1); // the polygon still has its one point
    list.RemoveAt(3);
    // Removing index 3, the current one, moves current to 2.
    EXPECT_EQ(list.current, 2);
    list.RemoveAt(0);
    EXPECT_EQ(list.current, 2); // only moves when the current one goes
    // AddCopy appends a copy of the rectangle, which now sits at index 1, with the same area of 6.
    EXPECT_EQ(list.AddCopy(*list.at(1)), 2);
    EXPECT_DOUBLE_EQ(list.at(2)->Area(1, 1), 6);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    // Clearing the list also resets current to -1.
    EXPECT_EQ(list.current, -1);
}

TEST(DimListOps, SelectionMovesAndRotatesTheSelectedDimensions) {
    CDimList list;
    for (int i = 0; i < 3; ++i) {
        list.Add({i * 100, 0}, 0);
        list.at(i)->AddPoint({i * 100 + 10, 0});
    }
    // The point (202, 1) lies on the third line, which becomes selected.
    EXPECT_EQ(list.SelectAt({202, 1}), 2);
    EXPECT_TRUE(list.at(2)->selected);
    // A miss returns -1 and clears current, but dimension 2 stays selected.
    EXPECT_EQ(list.SelectAt({50, 50}), -1);
    EXPECT_EQ(list.current, -1);
    // Dimension 0's first point moves to (5, 5). The selected dimension 2 moves by the same shift
    // of (5, 5), and dimension 1 stays put.
    list.MoveSelected(0, {5, 5});
    EXPECT_EQ(list.at(0)->points[0], (DimPoint{5, 5}));
    EXPECT_EQ(list.at(1)->points[0], (DimPoint{100, 0}));
    EXPECT_EQ(list.at(2)->points[0], (DimPoint{205, 5}));

    // Dimension 1 about its centre (105, 0) by 90 degrees: its first point goes from the left to above.
    list.RotateSelectedAbout(1, std::numbers::pi / 2);
    // The offset (-5, 0) from the centre becomes (0, 5).
    EXPECT_EQ(list.at(1)->points[0], (DimPoint{105, 5}));
    // Every dimension shifts by (-5, -5), which brings dimension 0 back to the origin.
    list.OffsetAll(-5, -5);
    EXPECT_EQ(list.at(0)->points[0], (DimPoint{0, 0}));

    CDimList turn;
    turn.Add({0, 0}, 0);
    turn.at(0)->AddPoint({20, 0}); // centre (10, 0), first point to its left
    // The line turns about its centre until its first point lies toward (10, -30), at the same
    // distance of 10, giving (10, -10). The far end ends up opposite.
    turn.RotateSelectedTowards(0, {10, -30});
    // Rotation truncates: 10 - 1e-15 lands on 9.
    EXPECT_EQ(turn.at(0)->points, (std::vector<DimPoint>{{10, -10}, {9, 10}}));

    CDimList find;
    for (int i = 0; i < 3; ++i) find.Add({0, 0}, 0);
    // FindNext searches after the given index for a dimension at the point, wrapping past the end,
    // and gives -1 when none is there.
    EXPECT_EQ(find.FindNext({1, 1}, 0), 1);
    EXPECT_EQ(find.FindNext({1, 1}, 2), 0);
    EXPECT_EQ(find.FindNext({50, 1}, 2), -1);
}

TEST(DimListOps, ScaleAndClipAll) {
    CDimList list;
    list.Add({10, 10}, 0);
    list.at(0)->AddPoint({30, 10});
    list.Add({50, 50}, 0);
    // ScaleAll(1, 2) halves every coordinate, so (30, 10) becomes (15, 5).
    list.ScaleAll(1, 2);
    EXPECT_EQ(list.at(0)->points[1], (DimPoint{15, 5}));
    // Clipping drops the point dimension at (25, 25), which lies outside the region, and cuts the
    // line back at the right edge x = 10.
    list.ClipAll({0, 0, 10, 10}, false);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.at(0)->points, (std::vector<DimPoint>{{5, 5}, {10, 5}}));
}

TEST(DimListCsv, RowsFollowTheTable) {
    CDimLine line;
    line.AddPoint({15, 20});
    line.AddPoint({15, 30});
    line.width = 3;
    line.label = "say \"hi\"";
    // The row number is the index plus one. Then come the first point relative to the origin, (15
    // - 10, 20 - 20), the length 10, area 0 and width 3. After those come 1.00, 0.0000, a count of
    // 0, and the label with its quotes unchanged.
    EXPECT_EQ(dimListRow(line, 0, {10, 20}, 1, 1),
              (std::vector<std::string>{"1", "   5.00", "   0.00", "  10.00", "   0.00", "   3.00", "   1.00",
                                        " 0.0000", "  0", "say \"hi\""}));
    CDimCircle circle;
    circle.AddPoint({0, 0});
    circle.AddPoint({0, 20});
    // Index 11 gives row 12. At scale 0.5 the 20-pixel diameter reads 10, and the area is 100 pi x
    // 0.25 = 78.54.
    auto row = dimListRow(circle, 11, {0, 0}, 0.5, 0.5);
    EXPECT_EQ(row[0], "12");
    EXPECT_EQ(row[3], "  10.00"); // the diameter
    EXPECT_EQ(row[4], "  78.54");
    EXPECT_EQ(row[6], "   1.00");
    EXPECT_EQ(row[7], " 0.0000");
    EXPECT_EQ(dimListHeaders().front(), "Line");
    EXPECT_EQ(dimListHeaders().back(), "comments");
}

TEST(DimListCsv, FileLayout) {
    std::vector<std::string> headers = {"Line", "X"};
    std::vector<std::vector<std::string>> rows = {{"1", "a\"b"}, {"2", ""}, {"3", "x"}};
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        // Each cell is quoted and followed by a comma, and each row ends in CRLF. Inner quotes are
        // written as they are, and the subject and exam ID lines close the file without a trailing
        // comma.
        writeDimListCsv(ar, &headers, rows, "JD 01", 42);
    }
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\"Line\",\"X\",\r\n"
                                                       "\"1\",\"a\"b\",\r\n"
                                                       "\"2\",\"\",\r\n"
                                                       "\"3\",\"x\",\r\n"
                                                       "\"Subject ID\",\"JD 01\"\r\n"
                                                       "\"Exam ID\",\"42\"\r\n");
    bytes.clear();
    {
        Archive ar(bytes, Archive::Mode::Store);
        // With null headers the rows are not written either, so only the subject and exam lines
        // remain.
        writeDimListCsv(ar, nullptr, rows, "S", 7);
    }
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\"Subject ID\",\"S\"\r\n\"Exam ID\",\"7\"\r\n");
}
