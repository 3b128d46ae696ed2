// orvalis-cli info on image documents.

#include "core/analysis/document/ZBasicDoc.h"
#include "core/shell/UserPrompts.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// An 8 x 6 grey document is given a value for each header field and saved, and info must report
// each value back.
TEST(ImageDocCli, InfoShowsTheRecordListsAndSubject) {
    TempDir dir;
    ProcessStateGuard guard;
    useTestSettings(dir);
    AppState state;
    ZBasicDoc doc;
    doc.setAppState(&state);
    doc.quiet = true;
    doc.OnNewDocument();
    doc.image = std::make_unique<CZRimage>(8, 6, 0, FieldMode::Frame, ColourSet::Grey);
    doc.imageChanged = 1;
    doc.xScale = 0.5;
    doc.calibrated = 1;
    doc.userUnits = "mm";
    doc.roi = {1, 2, 5, 6};
    doc.roundRoi = {0, 0, 1, 1};
    doc.saveWholeImage = 1;
    doc.history = "Low pass (5x5)\r\n";
    doc.zeroAsBlack = false;
    doc.lists[3].Add({4, 5}, 0);
    doc.lists[3].at(0)->label = "apex";
    ASSERT_TRUE(doc.OnSaveDocument(dir.file("doc.cs1")));

    RunResult r = runCli({"info", dir.file("doc.cs1")}, dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["kind"], "image document");
    EXPECT_EQ(j["version"], 11);
    EXPECT_EQ(j["xScale"], 0.5);
    // yScale is never set, so the default of 1.0 is reported.
    EXPECT_EQ(j["yScale"], 1.0);
    EXPECT_EQ(j["calibrated"], 1);
    EXPECT_EQ(j["userUnits"], "mm");
    EXPECT_EQ(j["roi"], nlohmann::json({1, 2, 5, 6}));
    // The round ROI is reported as a flag, true here, not as a rectangle.
    EXPECT_EQ(j["roundRoi"], true);
    // With saveWholeImage set, the image file is named after the document: doc.cs1 gives doc.bmp.
    EXPECT_EQ(j["imageFileName"], "doc.bmp");
    EXPECT_EQ(j["history"], "Low pass (5x5)\r\n");
    EXPECT_EQ(j["palette"], 0);
    EXPECT_EQ(j["zeroAsBlack"], false);
    // All 9 lists are listed; only list 3 holds the labelled line that was added.
    ASSERT_EQ(j["lists"].size(), 9u);
    ASSERT_EQ(j["lists"][3].size(), 1u);
    EXPECT_EQ(j["lists"][3][0]["class"], "CDimLine");
    EXPECT_EQ(j["lists"][3][0]["label"], "apex");
    EXPECT_EQ(j["lists"][3][0]["points"], nlohmann::json::parse("[[4,5]]"));
    // A single save leaves saveCount at 1, and examId stays at -1.
    EXPECT_EQ(j["db"]["saveCount"], 1);
    EXPECT_EQ(j["db"]["examId"], -1);
}

TEST(ImageDocCli, DamagedDocumentIsBadInput) {
    TempDir dir;
    // A few bytes that do not form a document must give exit code 1 and name the problem in the
    // error text.
    writeFileBytes(dir.file("bad.cs1"), {11, 0, 0, 0, 1, 2});
    RunResult r = runCli({"info", dir.file("bad.cs1")}, dir.path().string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not an image document"), std::string::npos);
}
