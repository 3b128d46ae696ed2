// The video document's movement-correction commands: a run with the "amc"
// list's regions, the base it leaves, refused labels, the offsets reset and
// the export through the save dialog.

#include "AmcTestSupport.h"
#include "VideoTestSupport.h"

#include "core/dynamic/Amc.h"
#include "core/settings/SettingsStore.h"

namespace {
struct AmcDocTest : VideoFixture {
    // A movie file of frames moved by `moves`, imported into a new document.
    std::unique_ptr<CDidoRedDoc> shakenDoc(const std::vector<std::pair<int, int>>& moves) {
        ShakenMovie shaken(128, 96, moves, 11, dir.file("shaken.mve"));
        shaken.movie.close();
        auto doc = newDoc();
        EXPECT_TRUE(doc->importMovie(dir.file("shaken.mve")));
        return doc;
    }
    void addRegion(CDidoRedDoc& doc, int x0, int y0, int x1, int y1, const std::string& label) {
        CDimList& list = doc.lists[ZBasicDoc::AmcList];
        const int i = list.Add({x0, y0}, CDimList::KindRect);
        list.at(i)->AddPoint({x1, y1});
        list.at(i)->label = label;
    }
};
} // namespace

TEST_F(AmcDocTest, RegionsRunLeavesItsBaseAsAnImageDocument) {
    const std::vector<std::pair<int, int>> moves = {{0, 0}, {2, 1}, {4, -1}, {3, -3}};
    auto doc = shakenDoc(moves);
    settings().setInt("movement", "newRgnOld", AmcEngine::Regions);
    addRegion(*doc, 72, 56, 24, 16, "0");
    ASSERT_TRUE(doc->amcWithoutDisplay());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->amc.running());
    ASSERT_NE(doc->amcBaseDocument, nullptr);
    EXPECT_EQ(doc->amcBaseDocument->GetPathName(), dir.file("shaken-AMCbase.cs1"));
    EXPECT_EQ(doc->amcBaseDocument->image->width, 48);
    for (int i = 1; i < 4; ++i) {
        const FrameHeader h = doc->movie->frameHeader(i);
        EXPECT_EQ(std::make_pair(h.x, h.y), moves[size_t(i)]) << i;
    }
    // A label that names no frame is refused with a message.
    addRegion(*doc, 0, 0, 16, 16, "7");
    EXPECT_FALSE(doc->amcWithoutDisplay());
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_NE(prompts.messages.back().find("\"7\""), std::string::npos);
}

TEST_F(AmcDocTest, ResetAndExportWorkOnTheRange) {
    auto doc = shakenDoc({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    doc->movie->setOffsets(5, 6, 0, -1);
    doc->setRange(1, 3);
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(doc->resetOffsets());
    EXPECT_TRUE(doc->IsModified());
    const int expected[4] = {5, 0, 0, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(doc->movie->frameHeader(i).x, expected[i]) << i;

    doc->xScale = 0.5;
    prompts.files.push_back(dir.file("moves")); // no extension: ".txt" is added
    const std::optional<std::string> written = doc->exportMovementResults();
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, dir.file("moves.txt"));
    const std::string text = readFileText(*written);
    EXPECT_NE(text.find("00001,            0,            0\n00002,"), std::string::npos) << text;
    EXPECT_EQ(text.find("00003"), std::string::npos) << "only the range";
    prompts.files.push_back(std::nullopt);
    EXPECT_FALSE(doc->exportMovementResults());
}
