#include "FakeCapture.h"

#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/ZBasicfgDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
class LiveDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        useTestSettings(dir);
        enableLog(true);
        settings().setInt("autoflashcontrol", "flashon", 0);
        settings().setString("directories", "recorddir", dir.path().string());
        settings().setString("directories", "basename", "nailfold");
        ASSERT_EQ(fginit(), 1);
        ASSERT_TRUE(doc.OnNewDocument());
        doc.quiet = true;
        ASSERT_TRUE(doc.run());
        ASSERT_EQ(fgcheck(), FgCheck::NewFrame);
    }
    // The documents saved so far, by file name.
    std::vector<std::string> saved() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().extension() == ".cs1") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir;
    ProcessStateGuard guard; // the settings file and the log go back before the folder does
    ScopedFakeCapture capture{{"corvex3.0 "}};
    ZBasicfgDoc doc;
    // 13 Dec 2026 06:05:09 local time.
    std::time_t when = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 13, t.tm_hour = 6, t.tm_min = 5, t.tm_sec = 9,
        t.tm_isdst = -1;
        return std::mktime(&t);
    }();
};

TEST_F(LiveDocumentTest, FreezingKeepsTheFrameWithItsInformation) {
    EXPECT_EQ(doc.GetTitle(), LiveText::Live);
    EXPECT_EQ(doc.capturedBy, "Miravel");
    fgcheck(); // frame 2
    doc.freeze();
    EXPECT_FALSE(fgIsGrabbing());
    EXPECT_EQ(doc.GetTitle(), LiveText::Frozen);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.image->row(0)[0], 2);
    EXPECT_EQ(doc.info.rfind("Captured ", 0), 0u);
    EXPECT_NE(doc.info.find("\r\nflash=0\r\nbright=0\r\ncont=0\r\nexp=10000\r\ngain=0\r\nfps=30.00\r\n"),
              std::string::npos);
    EXPECT_NE(doc.info.find("red=0\r\ngreen=9\r\nblue=30\r\n"), std::string::npos);
    EXPECT_EQ(doc.info.find("auto flash"), std::string::npos);
    EXPECT_NE(doc.history.find(doc.info), std::string::npos);
}

TEST_F(LiveDocumentTest, F4WithoutASeriesSavesOneImageAndNeverReplacesOne) {
    ASSERT_TRUE(doc.freezeAndSave("", when));
    EXPECT_FALSE(doc.seriesRunning());
    ASSERT_TRUE(doc.freezeAndSave("", when)); // the same second
    EXPECT_EQ(saved(),
              (std::vector<std::string>{"nailfold-261213060509_000.cs1", "nailfold-261213060509_000_1.cs1"}));
    EXPECT_TRUE(fgIsGrabbing());
    EXPECT_EQ(doc.GetTitle(), LiveText::Live);
    EXPECT_EQ(doc.captureTime, 0);
    EXPECT_TRUE(doc.label.empty());
    EXPECT_EQ(doc.resultText, LiveText::MarkerLabel);
    EXPECT_FALSE(doc.shouldOfferToOpen()) << "a timed save asks nothing";
    EXPECT_NE(readFileText(logFileName()).find("ZBasicfgDoc::DoTimedSave="), std::string::npos);
    // The saved image opens as an ordinary image document with its information.
    ZBasicDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(dir.file("nailfold-261213060509_000.cs1")));
    EXPECT_NE(reopened.history.find("flash=0"), std::string::npos);
    ASSERT_TRUE(reopened.image);
    EXPECT_EQ(reopened.image->width, 1280);
}

TEST_F(LiveDocumentTest, ASeriesOfThreeEveryTwoSecondsThenStops) {
    doc.timerN = 3;
    doc.timerint = 2;
    ASSERT_TRUE(doc.freezeAndSave("", when));
    ASSERT_TRUE(doc.seriesRunning());
    EXPECT_TRUE(doc.seriesTick(when + 2));
    EXPECT_FALSE(doc.seriesTick(when + 4));
    EXPECT_FALSE(doc.seriesTick(when + 6));
    EXPECT_EQ(saved(),
              (std::vector<std::string>{"nailfold-261213060509_000.cs1", "nailfold-261213060509_001.cs1",
                                        "nailfold-261213060509_002.cs1"}));
}

TEST_F(LiveDocumentTest, ASecondF4StopsTheSeries) {
    doc.timerN = 5;
    ASSERT_TRUE(doc.freezeAndSave("", when));
    ASSERT_TRUE(doc.seriesTick(when + 2));
    ASSERT_TRUE(doc.freezeAndSave("", when + 3));
    EXPECT_FALSE(doc.seriesRunning());
    EXPECT_EQ(saved().size(), 3u);
}

TEST_F(LiveDocumentTest, ANamedRequestSavesUnderThatName) {
    ASSERT_TRUE(doc.freezeAndSave(dir.file("asked.cs1"), when));
    EXPECT_EQ(doc.lastSavedPath, dir.file("asked.cs1"));
    EXPECT_TRUE(fs::exists(dir.file("asked.bmp")));
    ASSERT_TRUE(doc.freezeAndSave(dir.file("asked.cs1"), when));
    EXPECT_EQ(doc.lastSavedPath, dir.file("asked_1.cs1"));
}

TEST_F(LiveDocumentTest, ASaveAskedForOffersToOpenTheFile) {
    ASSERT_TRUE(doc.saveLive(dir.file("mine.cs1"), when));
    EXPECT_TRUE(doc.shouldOfferToOpen());
    EXPECT_TRUE(fgIsGrabbing());
    doc.OnCloseDocument();
    EXPECT_EQ(settings().getInt("fgdoc", "srcright", -1), 0);
}
TEST_F(LiveDocumentTest, TheSettingsDialogsValuesAreApplied) {
    doc.setTimer(3, 0);
    EXPECT_EQ(doc.timerN, 3);
    EXPECT_EQ(doc.timerint, 1); // a series needs at least a second between its images
    EXPECT_EQ(settings().getInt("fgdoc", "timerN", 0), 3);
    EXPECT_EQ(settings().getInt("fgdoc", "timerint", 0), 1);

    doc.setGrabSize({5000, 480, false, false});
    EXPECT_EQ(fgSettings().userGrabWidth, FgFrameWidth);
    EXPECT_EQ(settings().getInt("miravel", "usergrabHeight", 0), 480);
    EXPECT_EQ(settings().getInt("miravel", "grabfullsize", -1), 0);

    // This camera cannot bin: the setting flips and the calibration stays true.
    doc.xScale = doc.yScale = 1.5;
    doc.toggleHalfResolution();
    EXPECT_EQ(fgSettings().binning, 1);
    EXPECT_EQ(doc.xScale, 1.5);
    doc.toggleHalfResolution();
    EXPECT_EQ(settings().getInt("miravel", "binning", -1), 0);

    doc.toggleShowErrors();
    EXPECT_EQ(settings().getInt("miravel", "ShowErrors", 0), 1);
    doc.setVideoInput();
    EXPECT_EQ(fgSettings().inputChannel, 1);
    settings().setInt("fgdoc", "dograbchk", 0);
    doc.setPixelClock(7);
    EXPECT_EQ(settings().getInt("fgdoc", "dograbchk", 0), 1);

    // A monochrome camera: reopened, grey, and live again.
    ASSERT_TRUE(doc.selectCamera(11));
    EXPECT_EQ(doc.image->colourSet, ColourSet::Grey);
    EXPECT_TRUE(doc.live);
    EXPECT_TRUE(fgIsGrabbing());
    ASSERT_TRUE(doc.selectCamera(12));
    EXPECT_EQ(doc.image->colourSet, ColourSet::Colour);
}
} // namespace
