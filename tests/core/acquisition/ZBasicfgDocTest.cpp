/*
 * Drives the live grabbing document against a fake camera whose pixels encode the frame number and
 * the pixel position. The fixture opens the grabber, creates and runs a new document and takes its
 * first frame, and sends records to a temporary folder. Each test then freezes, saves, runs timed
 * series, applies dialog values, answers the stalled-camera prompt, stores zoom keys or averages a
 * selection. It checks the document's fields, the settings store, the log and the files written.
 * Tests that check prompts install their own UserPrompts, clear quiet, and remove the prompts at
 * the end.
 */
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
    // fginit must succeed before the document is created and run. The first fgcheck after run
    // delivers frame 1, which later tests count from.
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
        // Only .cs1 files count, so companion files are ignored. Sorting makes the expected lists
        // independent of directory iteration order.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().extension() == ".cs1") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir;
    ProcessStateGuard guard; // the settings file and the log go back before the folder does
    ScopedFakeCapture capture{{"corvex3.0 "}};
    // Members are destroyed in reverse order, so the document goes before the fake camera, and
    // both go before the guard and the folder.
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
    // Setup took frame 1, so after one more fgcheck the frozen image's first byte, the fake
    // camera's frame number, is 2.
    EXPECT_EQ(doc.image->row(0)[0], 2);
    EXPECT_EQ(doc.info.rfind("Captured ", 0), 0u);
    // The information block uses CRLF line ends and lists the camera figures in a fixed order.
    // With flash off it has no auto-flash line.
    EXPECT_NE(doc.info.find("\r\nflash=0\r\nbright=0\r\ncont=0\r\nexp=10000\r\ngain=0\r\nfps=30.00\r\n"),
              std::string::npos);
    EXPECT_NE(doc.info.find("red=0\r\ngreen=9\r\nblue=30\r\n"), std::string::npos);
    EXPECT_EQ(doc.info.find("auto flash"), std::string::npos);
    EXPECT_NE(doc.history.find(doc.info), std::string::npos);
}

TEST_F(LiveDocumentTest, F4WithoutASeriesSavesOneImageAndNeverReplacesOne) {
    // With timerN at its default, freezeAndSave saves one image and starts no series. The name is
    // the base name, a two-digit-year time stamp and index _000, and a second save in the same
    // second gets _1.
    ASSERT_TRUE(doc.freezeAndSave("", when));
    EXPECT_FALSE(doc.seriesRunning());
    ASSERT_TRUE(doc.freezeAndSave("", when)); // the same second
    EXPECT_EQ(saved(),
              (std::vector<std::string>{"nailfold-261213060509_000.cs1", "nailfold-261213060509_000_1.cs1"}));
    EXPECT_TRUE(fgIsGrabbing());
    // After a timed save the document is live again, and its capture time, label and result text
    // are reset for the next image.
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
    // The first image is saved at once. The tick at +2 s saves _001 and reports the series still
    // running, and +4 s saves the third and last and reports it over. The tick at +6 s saves
    // nothing. All three names keep the first image's time stamp.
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
    // A second freezeAndSave during a series saves one more image and ends it. Two from the series
    // plus this one make three files, though timerN asked for five.
    ASSERT_TRUE(doc.freezeAndSave("", when + 3));
    EXPECT_FALSE(doc.seriesRunning());
    EXPECT_EQ(saved().size(), 3u);
}

TEST_F(LiveDocumentTest, ANamedRequestSavesUnderThatName) {
    // A named request writes the .cs1 and a .bmp with the same stem. Repeating it picks asked_1
    // instead of replacing the file, and lastSavedPath reports the name actually used.
    ASSERT_TRUE(doc.freezeAndSave(dir.file("asked.cs1"), when));
    EXPECT_EQ(doc.lastSavedPath, dir.file("asked.cs1"));
    EXPECT_TRUE(fs::exists(dir.file("asked.bmp")));
    ASSERT_TRUE(doc.freezeAndSave(dir.file("asked.cs1"), when));
    EXPECT_EQ(doc.lastSavedPath, dir.file("asked_1.cs1"));
}

TEST_F(LiveDocumentTest, ASaveAskedForOffersToOpenTheFile) {
    // Unlike a timed save, a save with a name offers to open the file, and grabbing continues.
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

    // A width of 5000 is clamped to the frame width, the height is stored as given, and full size
    // is stored off.
    doc.setGrabSize({5000, 480, false, false});
    EXPECT_EQ(fgSettings().userGrabWidth, FgFrameWidth);
    EXPECT_EQ(settings().getInt("miravel", "usergrabHeight", 0), 480);
    EXPECT_EQ(settings().getInt("miravel", "grabfullsize", -1), 0);

    // This camera cannot bin: the setting flips and the calibration stays true.
    doc.xScale = doc.yScale = 1.5;
    // The toggle sets binning to 1 even on this camera and leaves the scale calibration alone; the
    // second toggle stores 0 again.
    doc.toggleHalfResolution();
    EXPECT_EQ(fgSettings().binning, 1);
    EXPECT_EQ(doc.xScale, 1.5);
    doc.toggleHalfResolution();
    EXPECT_EQ(settings().getInt("miravel", "binning", -1), 0);

    doc.toggleShowErrors();
    EXPECT_EQ(settings().getInt("miravel", "ShowErrors", 0), 1);
    doc.setVideoInput();
    EXPECT_EQ(fgSettings().inputChannel, 1);
    // The check is switched off first so the test can see setPixelClock turn it back on.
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

namespace {
// Answers every question with `answer` and keeps them.
struct AnsweringPrompts : DefaultPrompts {
    Answer answer = Answer::No;
    std::vector<std::string> questions;
    // Each question is kept with " [cancel]" appended when a Cancel choice is offered, so tests
    // can check both the wording and the choices.
    Answer question(const std::string& text, bool withCancel, Answer) override {
        questions.push_back(text + (withCancel ? " [cancel]" : ""));
        return answer;
    }
};
} // namespace

TEST_F(LiveDocumentTest, TheGrabCheckAsksWhatToDoWithAStalledCamera) {
    AnsweringPrompts prompts;
    setUserPrompts(&prompts);
    doc.quiet = false;
    EXPECT_TRUE(ZBasicfgDoc::grabCheckOn()); // on by default
    // Frames come: nothing is asked.
    EXPECT_EQ(doc.checkGrab(), ZBasicfgDoc::GrabCheck::Running);
    EXPECT_TRUE(prompts.questions.empty());

    // A stalled fake camera no longer completes requests. One fgcheck still takes the frame
    // already delivered, and the next finds none.
    capture.fake->stalled = true;
    fgcheck(); // takes the last frame; the next request never completes
    EXPECT_EQ(fgcheck(), FgCheck::NoFrame);
    // The answers run No, Yes, Cancel. No leaves the camera as it is with the check still on, and
    // Yes restarts it with one new request. Cancel switches the check off, so it must come last or
    // the later answers would never be asked.
    const struct {
        UserPrompts::Answer answer;
        ZBasicfgDoc::GrabCheck result;
        int newRequests; // Yes asks the camera again
        int dograbchk;
    } cases[] = {
        {UserPrompts::Answer::No, ZBasicfgDoc::GrabCheck::Left, 0, 1},
        {UserPrompts::Answer::Yes, ZBasicfgDoc::GrabCheck::Restarted, 1, 1},
        {UserPrompts::Answer::Cancel, ZBasicfgDoc::GrabCheck::Off, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        prompts.answer = c.answer;
        const int requests = capture.fake->requests;
        EXPECT_EQ(doc.checkGrab(), c.result);
        EXPECT_EQ(capture.fake->requests - requests, c.newRequests);
        EXPECT_TRUE(fgIsGrabbing());
        EXPECT_EQ(settings().getInt("fgdoc", "dograbchk", 1), c.dograbchk);
        ASSERT_FALSE(prompts.questions.empty());
        EXPECT_EQ(prompts.questions.back().rfind("The camera has sent no picture for 3 seconds.", 0), 0u);
        EXPECT_NE(prompts.questions.back().find("[cancel]"), std::string::npos);
    }
    EXPECT_FALSE(ZBasicfgDoc::grabCheckOn());
    // A frozen picture is not checked.
    const size_t asked = prompts.questions.size();
    // Once frozen, checkGrab reports Running and asks nothing.
    doc.freeze();
    EXPECT_EQ(doc.checkGrab(), ZBasicfgDoc::GrabCheck::Running);
    EXPECT_EQ(prompts.questions.size(), asked);
    setUserPrompts(nullptr);
}

TEST_F(LiveDocumentTest, ZoomKeysReadBackAsTheSameZoom) {
    // Every zoom of the ladder, in and out from 1:1.
    std::vector<ViewZoom> ladder{ViewZoom{}};
    // The ladder holds every zoom reached from 1:1 by zooming in until zoomIn fails and out until
    // zoomOut fails. Each must come back unchanged after storing.
    for (ViewZoom z; z.zoomIn();) ladder.push_back(z);
    for (ViewZoom z; z.zoomOut();) ladder.push_back(z);
    EXPECT_GT(ladder.size(), 10u);
    for (const ViewZoom& z : ladder) {
        SCOPED_TRACE(std::to_string(z.numerator) + "/" + std::to_string(z.denominator));
        ZBasicfgDoc::storeZoom(z);
        EXPECT_EQ(ZBasicfgDoc::storedZoom(), z);
    }
    ZBasicfgDoc::storeZoom({});
    // 1:1 is stored as keys 1 and 1, and 25/16 as its numerator and denominator.
    EXPECT_EQ(settings().getInt("fgdoc", "zoomx", 0), 1);
    EXPECT_EQ(settings().getInt("fgdoc", "zoomy", 0), 1);
    ZBasicfgDoc::storeZoom({25, 16});
    EXPECT_EQ(settings().getInt("fgdoc", "zoomx", 0), 25);
    EXPECT_EQ(settings().getInt("fgdoc", "zoomy", 0), 16);
    // Keys the ladder cannot hold: an older file's whole factor, a ratio off
    // the ladder, nonsense; each reads as the nearest zoom of the ladder.
    ViewZoom largest;
    // The largest zoom is found by zooming in until zoomIn refuses.
    while (largest.zoomIn()) {
    }
    // Keys 2,2 and 3,1 read as 125/64 ≈ 1.95 and 3125/1024 ≈ 3.05, and 1,2 reads as 9/16. Keys
    // 1000,1000 read as the largest zoom. Zero, negative or zero-denominator keys read as 1:1.
    const struct {
        int x, y;
        ViewZoom expected;
    } cases[] = {
        {2, 2, {125, 64}}, {3, 1, {3125, 1024}}, {1, 2, {9, 16}}, {1000, 1000, largest},
        {0, 0, {}},        {-3, 5, {}},          {5, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZBasicfgDoc::zoomFromKeys(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(LiveDocumentTest, AverageOfSelectionTakesTheCurrentFrame) {
    DefaultPrompts prompts;
    setUserPrompts(&prompts);
    doc.quiet = false;
    fgcheck();
    // Setup took frame 1, so two more fgcheck calls leave frame 3 waiting. averageOfSelection must
    // first take it into the image, which the blue average of 3 shows.
    fgcheck(); // the camera is at frame 3
    // The fake camera's pixels: the frame number in blue, x / 8 in green, y / 4 in red.
    const struct {
        ArchiveRect roi;
        const char* text;
    } cases[] = {
        {{0, 0, 16, 8}, "Average of 16 x 8 pixels at (0, 0): red 0.50, green 0.50, blue 3.00"},
        {{80, 40, 88, 44}, "Average of 8 x 4 pixels at (80, 40): red 10.00, green 10.00, blue 3.00"},
        {{1270, 950, 1400, 1000},
         "Average of 10 x 10 pixels at (1270, 950): red 238.20, green 158.80, blue 3.00"},
        {{}, "Average of 1280 x 960 pixels at (0, 0): red 119.50, green 79.50, blue 3.00"},
    };
    for (const auto& c : cases) {
        doc.roi = c.roi;
        EXPECT_EQ(doc.averageOfSelection(), c.text);
        // The same text is also shown to the user as a message.
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_EQ(prompts.messages.back(), c.text);
    }
    EXPECT_EQ(doc.image->row(0)[0], 3); // the current frame was taken into the image
    setUserPrompts(nullptr);

    // A grey image, and a selection with no pixels.
    CZRimage grey(4, 2, 0, FieldMode::Frame, ColourSet::Grey);
    // Pixel (x, y) holds 10x + y, so the mean over 4 × 2 is 10 × 1.5 + 0.5 = 15.5. The second
    // selection starts at x = 4, past the last column, so it holds no pixels.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) grey.row(y)[x] = uint8_t(10 * x + y);
    EXPECT_EQ(ZBasicfgDoc::averageText(grey, {0, 0, 4, 2}), "Average of 4 x 2 pixels at (0, 0): 15.50");
    EXPECT_EQ(ZBasicfgDoc::averageText(grey, {4, 0, 9, 2}), "There are no pixels in the selection.");
}
