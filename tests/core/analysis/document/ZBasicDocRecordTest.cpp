// The document record: version 11 written and read back, older versions read
// with the defaults of the groups they lack, damaged records refused.

#include "ZBasicDocTestSupport.h"

#include "core/dimensions/CDimLine.h"

#include <cstring>
#include <random>

namespace {
// Serializes the document through a Store-mode Archive into a fresh byte vector.
std::vector<uint8_t> store(ZBasicDoc& doc) {
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    doc.Serialize(ar);
    return bytes;
}

// The Load-mode counterpart of store. An ArchiveError from damaged bytes reaches the caller, which
// the damage test relies on.
void load(ZBasicDoc& doc, std::vector<uint8_t>& bytes) {
    Archive ar(bytes, Archive::Mode::Load);
    doc.Serialize(ar);
}

// The groups every version has, as an old program wrote them.
void writeCommonHead(Archive& ar, int32_t version) {
    // The old-version test checks these values back from this head: xScale 2.5, units "mm", ROI
    // (1, 2)-(30, 40) and the name "pic.bmp". The version goes first, so it gates everything after
    // it.
    ar << version << ArchivePoint{3, 4} << int32_t(0) << 2.5 << 3.5 << int32_t(1) << std::string("mm")
       << ArchivePoint{5, 6} << ArchiveRect{1, 2, 30, 40} << ArchiveRect{} << std::string("pic.bmp");
}

void addPoint(CDimList& list, int x, int y) {
    list.Add({x, y}, 0);
}
} // namespace

using ZBasicDocRecord = ImageDocFixture;

// Every field is set away from its default so that a field dropped by the writer or the reader
// shows up. The record starts with the version as a 32-bit word, here 11.
TEST_F(ZBasicDocRecord, Version11RoundTripsEveryField) {
    auto doc = newDocWithImage();
    doc->target = {7, 8};
    doc->showTarget = 0;
    doc->xScale = 0.25;
    doc->yScale = 0.5;
    doc->magName = "x40";
    doc->magDate = 123456;
    doc->calibrated = 1;
    doc->userUnits = "mm";
    doc->origin = {2, 3};
    doc->roi = {1, 2, 10, 11};
    // A non-empty round-ROI rect is read back as roiIsRound().
    doc->roundRoi = {0, 0, 1, 1};
    doc->captureTime = 999;
    doc->history = "Low pass (5x5)\r\n";
    doc->imageFileName = "pic.bmp";
    doc->gridStyle = 1;
    doc->gridUnits = 1;
    doc->gridShow = 1;
    doc->gridSpacing = 42.5;
    doc->gridColour = 0x123456;
    doc->userGridFile = "my.wmf";
    doc->palette = 5;
    doc->zeroAsBlack = false;
    doc->capturedBy = "corvex3.0 ";
    // The image's origin is written. A document read back without pixels keeps it in imagePosX and
    // imagePosY.
    doc->image->xOrigin = 16;
    doc->image->setYOrigin(24);
    // Each list gets one point (i, 100 + i), so a list read into the wrong slot fails the check
    // below.
    for (int i = 0; i < ZBasicDoc::ListCount; ++i) addPoint(doc->lists[size_t(i)], i, 100 + i);
    doc->subjectId = "S1";
    doc->examId = 4;

    std::vector<uint8_t> bytes = store(*doc);
    int32_t version = 0;
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, 11);

    auto back = newDoc();
    load(*back, bytes);
    EXPECT_EQ(back->target, (ArchivePoint{7, 8}));
    EXPECT_EQ(back->showTarget, 0);
    EXPECT_EQ(back->xScale, 0.25);
    EXPECT_EQ(back->yScale, 0.5);
    EXPECT_EQ(back->magName, "x40");
    EXPECT_EQ(back->magDate, 123456);
    EXPECT_EQ(back->calibrated, 1);
    EXPECT_EQ(back->userUnits, "mm");
    EXPECT_EQ(back->origin, (ArchivePoint{2, 3}));
    EXPECT_EQ(back->roi, (ArchiveRect{1, 2, 10, 11}));
    EXPECT_TRUE(back->roiIsRound());
    EXPECT_EQ(back->captureTime, 999);
    EXPECT_EQ(back->history, "Low pass (5x5)\r\n");
    EXPECT_EQ(back->imageFileName, "pic.bmp");
    EXPECT_EQ(back->gridStyle, 1);
    EXPECT_EQ(back->gridUnits, 1);
    EXPECT_EQ(back->gridShow, 1);
    EXPECT_EQ(back->gridSpacing, 42.5);
    EXPECT_EQ(back->gridColour, 0x123456);
    EXPECT_EQ(back->userGridFile, "my.wmf");
    EXPECT_EQ(back->palette, 5);
    EXPECT_FALSE(back->zeroAsBlack);
    EXPECT_EQ(back->capturedBy, "corvex3.0 ");
    EXPECT_EQ(back->imagePosX, 16);
    EXPECT_EQ(back->imagePosY, 24);
    for (int i = 0; i < ZBasicDoc::ListCount; ++i) {
        ASSERT_EQ(back->lists[size_t(i)].GetCount(), 1) << i;
        EXPECT_EQ(back->lists[size_t(i)].at(0)->points[0], (DimPoint{i, 100 + i}));
    }
    // These hidden flags were never set before storing. After reading, the AMC and dust-mask lists
    // come back hidden and the user list does not.
    EXPECT_TRUE(back->lists[ZBasicDoc::AmcList].hidden);
    EXPECT_TRUE(back->lists[ZBasicDoc::DustmaskList].hidden);
    EXPECT_FALSE(back->lists[ZBasicDoc::UserList].hidden);
    EXPECT_EQ(back->subjectId, "S1");
    EXPECT_EQ(back->examId, 4);
    // saveCount and linked were never set above, yet both read back as 1 after one store and load.
    EXPECT_EQ(back->saveCount, 1);
    EXPECT_EQ(back->linked, 1);
}

// A default document stores zeroAsBlack as true. Clearing it changes exactly one 4-byte word.
// Stored -1 and 0 differ in every byte, so the first differing byte is that word's first byte.
TEST_F(ZBasicDocRecord, ZeroAsBlackIsStoredAsMinusOne) {
    auto doc = newDoc();
    std::vector<uint8_t> on = store(*doc);
    doc->zeroAsBlack = false;
    std::vector<uint8_t> off = store(*doc);
    ASSERT_EQ(on.size(), off.size());
    // palette then the flag follow the list count; find the one differing word.
    size_t diff = 0;
    while (diff < on.size() && on[diff] == off[diff]) ++diff;
    int32_t flag = 0;
    std::memcpy(&flag, on.data() + diff, 4);
    EXPECT_EQ(flag, -1);
    auto back = newDoc();
    load(*back, on);
    EXPECT_TRUE(back->zeroAsBlack);
}

// Which optional groups a record of this version holds.
struct OldVersionCase {
    int32_t version;
    bool hasHistory, hasGrid, hasLists02, hasPalette, hasMagName, hasCapturedBy, hasDb;
};

class ZBasicDocOldRecord : public ImageDocFixture, public ::testing::WithParamInterface<OldVersionCase> {};

// The writer mirrors the reader's version gates. Above 1 come captureTime 77 and the history,
// above 2 the grid group with spacing 20.0, and above 6 palette 3 and a zero-as-black word of 0.
// Above 7 comes magName "x10", above 9 capturedBy "camera", and above 8 the subject group. Each
// group a version lacks must read back as its default.
TEST_P(ZBasicDocOldRecord, ReadsWithDefaultsForMissingGroups) {
    const OldVersionCase c = GetParam();
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        writeCommonHead(ar, c.version);
        if (c.version > 1) ar << int32_t(77) << std::string("old history\r\n");
        if (c.version > 2) ar << int32_t(1) << int32_t(0) << int32_t(1) << 20.0 << int32_t(0xFF);
        if (c.version > 3) ar << std::string("");
        if (c.version > 5) ar << int32_t(9);
        if (c.version > 6) ar << int32_t(3) << int32_t(0);
        if (c.version > 7) ar << std::string("x10") << int32_t(55);
        if (c.version > 9) ar << std::string("camera");
        if (c.version > 10) ar << int32_t(0) << int32_t(0);
        CDimList user, fcd, empty;
        addPoint(user, 1, 1);
        addPoint(fcd, 2, 2);
        user.Serialize(ar);
        // This condition is the same as version >= 5. Version 5 stores two lists, and version 6
        // and later store all nine.
        if (c.version == 5 || c.version >= 6) fcd.Serialize(ar);
        if (c.version >= 6)
            for (int i = 2; i < 9; ++i) empty.Serialize(ar);
        if (c.version > 8)
            ar << int32_t(1) << int32_t(3) << std::string("S9") << int32_t(12) << std::string("")
               << std::string("res");
    }
    auto doc = newDoc();
    // The palette starts at 0 rather than its default. A version without the palette group then
    // reads 0, which shows the reader left it untouched.
    doc->palette = 0;
    load(*doc, bytes);
    EXPECT_EQ(doc->xScale, 2.5);
    EXPECT_EQ(doc->userUnits, "mm");
    EXPECT_EQ(doc->roi, (ArchiveRect{1, 2, 30, 40}));
    EXPECT_EQ(doc->imageFileName, "pic.bmp");
    EXPECT_EQ(doc->captureTime, c.hasHistory ? 77 : 0);
    EXPECT_EQ(doc->history, c.hasHistory ? "old history\r\n" : "");
    EXPECT_EQ(doc->gridSpacing, c.hasGrid ? 20.0 : 100.0);
    EXPECT_EQ(doc->lists[0].GetCount(), 1);
    // list 1 of a version-6 file is the second stored list; in version 5 the second list is list 2.
    EXPECT_EQ(doc->lists[ZBasicDoc::FcdList].GetCount() + doc->lists[ZBasicDoc::AmberList].GetCount(),
              c.hasLists02 ? 1 : 0);
    EXPECT_EQ(doc->palette, c.hasPalette ? 3 : 0);
    EXPECT_EQ(doc->zeroAsBlack, !c.hasPalette);
    EXPECT_EQ(doc->magName, c.hasMagName ? "x10" : "default");
    // A version-9 record has the subject group but no capturedBy, so capturedBy reads "old file.
    // unknown.". Older records leave it empty.
    EXPECT_EQ(doc->capturedBy, c.hasCapturedBy ? "camera" : (c.hasDb ? "old file. unknown." : ""));
    EXPECT_EQ(doc->subjectId, c.hasDb ? "S9" : "");
}

// Each version adds a group over the one before. Version 9 is the one with the subject group but
// no capturedBy.
INSTANTIATE_TEST_SUITE_P(Versions, ZBasicDocOldRecord,
                         ::testing::Values(OldVersionCase{1, false, false, false, false, false, false, false},
                                           OldVersionCase{3, true, true, false, false, false, false, false},
                                           OldVersionCase{5, true, true, true, false, false, false, false},
                                           OldVersionCase{7, true, true, true, true, false, false, false},
                                           OldVersionCase{9, true, true, true, true, true, false, true},
                                           OldVersionCase{10, true, true, true, true, true, true, true}));

// A version-11 record with eleven stored lists. The document keeps the lists up to index 8 and
// reads past the other two, so the subject group after them still gives "S2" and 5.
TEST_F(ZBasicDocRecord, ListsBeyondNineAreReadPastKeepingTheRecordInStep) {
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        writeCommonHead(ar, 11);
        ar << int32_t(0) << std::string("") << int32_t(0) << int32_t(0) << int32_t(0) << 100.0 << int32_t(0)
           << std::string("") << int32_t(11) << int32_t(0) << int32_t(-1) << std::string("") << int32_t(0)
           << std::string("") << int32_t(0) << int32_t(0);
        std::array<CDimList, 11> stored; // alive together: the archive tells objects apart by address
        for (int i = 0; i < 11; ++i) {
            addPoint(stored[size_t(i)], i, i);
            stored[size_t(i)].Serialize(ar);
        }
        // The subject group follows the extra lists. Its values are read back only if the two
        // surplus lists were consumed whole.
        ar << int32_t(2) << int32_t(1) << std::string("S2") << int32_t(5) << std::string("")
           << std::string("") << std::string("") << std::string("");
    }
    auto doc = newDoc();
    load(*doc, bytes);
    EXPECT_EQ(doc->lists[8].at(0)->points[0], (DimPoint{8, 8}));
    EXPECT_EQ(doc->subjectId, "S2");
    EXPECT_EQ(doc->examId, 5);
}

// Every cut of a good record, and random damage, fails with an archive error and no more.
TEST_F(ZBasicDocRecord, DamagedRecordsFailCleanly) {
    // Every proper prefix of a good record must throw ArchiveError, from the empty cut 0 up to one
    // byte short.
    auto doc = newDocWithImage();
    for (int i = 0; i < ZBasicDoc::ListCount; ++i) addPoint(doc->lists[size_t(i)], i, i);
    doc->history = "some history\r\n";
    const std::vector<uint8_t> good = store(*doc);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        auto back = newDoc();
        EXPECT_THROW(load(*back, bytes), ArchiveError) << cut;
    }
    // In each round four random bytes are overwritten. The load may succeed or throw ArchiveError;
    // any other exception escapes and fails the test.
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[random() % bytes.size()] = uint8_t(random());
        auto back = newDoc();
        try {
            load(*back, bytes);
        } catch (const ArchiveError&) {
        }
    }
}
