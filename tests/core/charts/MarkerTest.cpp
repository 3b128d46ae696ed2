/*
 * Checks marker storage: the exact bytes of one marker, a list round trip that restores the
 * image-marker class, and rejection of an unknown version. It also checks the list's ordering by
 * position, its nearest lookup, and the fixed-column text line.
 */
#include "core/charts/CMarker.h"

#include <gtest/gtest.h>

namespace {

// Serialize is not const, hence the cast. The list writes its count and then each marker behind a
// class record.
std::vector<uint8_t> store(const CMarkerList& list) {
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    const_cast<CMarkerList&>(list).Serialize(ar);
    return bytes;
}

CMarkerList load(std::vector<uint8_t> bytes) {
    Archive ar(bytes, Archive::Mode::Load);
    CMarkerList list;
    list.Serialize(ar);
    return list;
}

TEST(CMarker, StoredFormIsVersionKindPositionSizesTexts) {
    CMarker m;
    m.kind = 7;
    m.position = 2.5;
    m.width = 4, m.height = 5, m.pole = 6;
    m.text = "ab";
    m.label = "c";
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    m.Serialize(ar);
    // Layout: a version word, a kind word, the double's eight bytes as held in memory, three
    // 16-bit sizes, then each text as a one-byte length followed by its characters.
    std::vector<uint8_t> expected = {1, 0, 7, 0};
    const uint8_t* position = reinterpret_cast<const uint8_t*>(&m.position);
    expected.insert(expected.end(), position, position + 8);
    for (int b : {4, 0, 5, 0, 6, 0, 2, int('a'), int('b'), 1, int('c')}) expected.push_back(uint8_t(b));
    EXPECT_EQ(bytes, expected);
}

TEST(CMarker, ListRoundTripsPlainAndImageMarkers) {
    CMarkerList list;
    auto plain = std::make_unique<CMarker>();
    plain->position = 1.25;
    plain->text = "start";
    plain->label = "flow up";
    plain->width = 3;
    auto image = std::make_unique<CImageMarker>();
    image->position = 4.0;
    image->kind = 2;
    image->text = "frozen";
    image->imageFileName = "exam/IMG0001.cs1";
    list.insert(std::move(image));
    list.insert(std::move(plain));

    // The list orders by position, so the plain marker at 1.25 comes back first though it was
    // inserted second. Its height and pole, never set, read 1 and 3.
    CMarkerList back = load(store(list));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at(0)->position, 1.25);
    EXPECT_EQ(back.at(0)->text, "start");
    EXPECT_EQ(back.at(0)->label, "flow up");
    EXPECT_EQ(back.at(0)->width, 3);
    EXPECT_EQ(back.at(0)->height, 1);
    EXPECT_EQ(back.at(0)->pole, 3);
    EXPECT_EQ(back.at(0)->imageFile(), "");
    EXPECT_EQ(back.at(1)->kind, 2);
    EXPECT_EQ(back.at(1)->imageFile(), "exam/IMG0001.cs1");
    EXPECT_EQ(&back.at(1)->classInfo(), &CImageMarker::staticClassInfo());
}

TEST(CMarker, ListKeepsXOrderAndFindsTheNearest) {
    CMarkerList list;
    for (double x : {3.0, 1.0, 2.0}) {
        auto m = std::make_unique<CMarker>();
        m->position = x;
        list.insert(std::move(m));
    }
    EXPECT_EQ(list.at(0)->position, 1.0);
    EXPECT_EQ(list.at(2)->position, 3.0);
    // The marker at 2.0, index 1, lies within 0.5 of 2.2. Nothing lies within 0.5 of 5.0, giving
    // -1.
    EXPECT_EQ(list.nearest(2.2, 0.5), 1);
    EXPECT_EQ(list.nearest(5.0, 0.5), -1);
}

TEST(CMarker, UnknownVersionFailsTheRead) {
    CMarkerList list;
    list.insert(std::make_unique<CMarker>());
    std::vector<uint8_t> bytes = store(list);
    // Count (2), class record (6 + 7), then the marker's version word.
    bytes[2 + 6 + 7] = 9;
    EXPECT_THROW(load(bytes), ArchiveError);
}

TEST(CMarker, TextLineHasItsFixedColumns) {
    CMarker m;
    m.position = 12.5;
    m.text = "cuff";
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, and tm_isdst -1 lets mktime work out daylight
    // saving itself.
    t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 8, t.tm_sec = 7, t.tm_isdst = -1;
    const std::string line = markerTextLine(m, -3.25, std::mktime(&t));
    // The position and the second value each take eight columns with three decimals, followed by
    // the local time, two spaces and the text.
    EXPECT_EQ(line, "  12.500   -3.250 Tue 05 Mar 2024 09:08:07  cuff");
}

} // namespace
