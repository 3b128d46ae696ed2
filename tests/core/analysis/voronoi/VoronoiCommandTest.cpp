/*
 * Drives canRunVoronoi and runVoronoiCommand on a document: the marks in the user list go in, and
 * the Voronoi, NN and Krogh lists come out. Each successful run appends one row to a results table
 * titled "Voronoi-Results". The settings directory decides where the trace files go. Pointing it
 * at a missing folder makes the run fail with a prompt message and no row.
 */
#include "core/analysis/voronoi/VoronoiCommand.h"

#include "core/settings/SettingsStore.h"

#include "ZBasicDocTestSupport.h"

namespace {

struct VoronoiCommandTest : ImageDocFixture {
    // Builds a 200 × 200 image with 25 marks on a 40-pixel grid, and sets the settings directory
    // to the fixture's temporary folder.
    std::unique_ptr<ZBasicDoc> gridDoc() {
        auto doc = newDocWithImage(200, 200);
        for (int y = 20; y <= 180; y += 40)
            for (int x = 20; x <= 180; x += 40) doc->lists[ZBasicDoc::UserList].Add({x, y}, 0);
        settings().setString("settings", "directory", dir.path().string() + "/");
        return doc;
    }
    CResultDoc table;
};

TEST_F(VoronoiCommandTest, FillsTheThreeListsAndAppendsOneRowPerRun) {
    auto doc = gridDoc();
    doc->SetTitle("nailfold.cs1");
    doc->calibrated = 1;
    doc->xScale = doc->yScale = 2.0;
    doc->currentList = ZBasicDoc::KroghList; // an output list is never the input
    // This stray point in an output list must be replaced by the run: the Krogh count below is 9,
    // not 10.
    doc->lists[ZBasicDoc::KroghList].Add({1, 1}, 0);
    ASSERT_TRUE(runVoronoiCommand(*doc, table));
    EXPECT_EQ(doc->currentList, ZBasicDoc::UserList);
    EXPECT_EQ(doc->lists[ZBasicDoc::VoronoiList].GetCount(), 9); // the inner 3 × 3 cells
    EXPECT_EQ(doc->lists[ZBasicDoc::KroghList].GetCount(), 9);
    EXPECT_GT(doc->lists[ZBasicDoc::NNList].GetCount(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(std::filesystem::exists(dir.file("cappts.txt")));

    EXPECT_EQ(table.GetTitle(), "Voronoi-Results");
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.cellText(0, 0), "nailfold.cs1");
    EXPECT_EQ(table.cellText(0, 1), "um");
    EXPECT_EQ(table.cellText(0, 2), "  400.0");  // ROI w: 200 pixels × 2
    EXPECT_EQ(table.cellText(0, 5), "  25");     // #caps
    EXPECT_EQ(table.cellText(0, 8), "  6400.0"); // Av Area: 40 × 40 pixels × 4
    // Rows accumulate across runs, while the lists are replaced each time.
    ASSERT_TRUE(runVoronoiCommand(*doc, table));
    EXPECT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(doc->lists[ZBasicDoc::VoronoiList].GetCount(), 9);
}

TEST_F(VoronoiCommandTest, NeedsAnImageAndMoreThanThreeMarks) {
    auto empty = newDoc();
    EXPECT_FALSE(canRunVoronoi(*empty));
    EXPECT_FALSE(runVoronoiCommand(*empty, table));
    auto doc = gridDoc();
    EXPECT_TRUE(canRunVoronoi(*doc));
    while (doc->lists[0].GetCount() > 3) doc->lists[0].RemoveAt(0);
    EXPECT_FALSE(canRunVoronoi(*doc));
}

TEST_F(VoronoiCommandTest, UnwritableFolderIsReportedAndAddsNoRow) {
    auto doc = gridDoc();
    settings().setString("settings", "directory", dir.file("missing/"));
    EXPECT_FALSE(runVoronoiCommand(*doc, table));
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back(), "Unable to create pts file");
    EXPECT_TRUE(table.rows.empty());
}

} // namespace
