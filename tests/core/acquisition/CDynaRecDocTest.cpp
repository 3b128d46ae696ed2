/*
 * Drives the recording documents over the camera layer with the fake camera from FakeCapture.h.
 * Each test opens a live ZBasicfgDoc, whose region of interest sets the rectangle to record, and
 * starts a recorder document from it. It then calls fgcheck once per frame until fgRecordDone
 * reports that the full movie has ended, and finally calls stopRecording. Recordings go to memory,
 * to an .mve movie, or to an AVI encoded when the recording stops. The tests check window titles,
 * stored pixels, the files left on disc and the questions asked through UserPrompts.
 */
#include "FakeCapture.h"

#include "core/acquisition/CDynaRecDoc.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/ZBasicfgDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/UserPrompts.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The members are destroyed in reverse order: the live document first, then the fake capture (its
// destructor calls fgterm and clears the factory), then the guard restores the settings and the
// log, and only then is the temporary folder removed.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        useTestSettings(dir);
        settings().setInt("autoflashcontrol", "flashon", 0);
        settings().setString("directories", "recorddir", dir.path().string());
        settings().setString("directories", "basename", "take");
        settings().setInt("Dynamic settings", "no of frames", 10);
        // With loop off a full movie ends the recording instead of wrapping round, which is what
        // lets runFrames stop.
        settings().setInt("Dynamic settings", "loop", 0);
        // The fake capture member is built before SetUp runs, so its factory is already installed
        // when fginit opens a camera.
        ASSERT_EQ(fginit(), 1);
        live.quiet = true;
        ASSERT_TRUE(live.OnNewDocument());
        // Left 8, top 4, width 643, height 101; the recording rounds the odd width down to 640,
        // and stored frames start at x 8, y 4 of the camera picture.
        live.roi = {8, 4, 8 + 643, 4 + 101};
    }
    // The frame loop until the full movie ends the recording.
    void runFrames(CDynaRecDoc& rec, int most) {
        // fgRecordDone returns 0 on the cycle that ends a full recording, so the loop stops there;
        // `most` bounds it if the movie never fills.
        for (int i = 0; i < most && fgRecordDone() != 0; ++i) fgcheck();
        rec.stopRecording(live.informationText(when));
    }
    TempDir dir;
    ProcessStateGuard guard; // the settings file and the log go back before the folder does
    ScopedFakeCapture capture{{"corvex3.0 "}};
    ZBasicfgDoc live;
    // One fixed time passed to startRecording and to informationText, so every test sees the same
    // value.
    std::time_t when = 1765602309;
};

TEST_F(RecorderTest, IntoMemoryTheRecordingBecomesTheVideo) {
    settings().setInt("Dynamic settings", "direct2disc", 0);
    ZRcytoDoc rec;
    rec.quiet = true;
    ASSERT_TRUE(rec.OnNewDocument());
    EXPECT_EQ(rec.framesToRecord, 10);
    EXPECT_EQ(rec.framePeriod, 33);
    ASSERT_TRUE(rec.startRecording(&live, when));
    EXPECT_EQ(rec.GetTitle(), RecorderText::Recording);
    // Starting a recording also puts the live document live.
    EXPECT_TRUE(live.live);
    // Twenty cycles leave room for the ten frames the settings ask for.
    runFrames(rec, 20);
    EXPECT_FALSE(rec.recording);
    EXPECT_EQ(rec.GetTitle(), RecorderText::Recorded);
    ASSERT_EQ(rec.frameCount(), 10);
    ASSERT_TRUE(rec.image);
    EXPECT_EQ(rec.image->width, 640); // the region of interest, rounded to a multiple of 4
    EXPECT_EQ(rec.image->height, 101);
    rec.selectFrame(9);
    // The fake camera writes its frame number, counted from 1, into blue, so the tenth stored
    // frame holding 10 shows that consecutive frames were kept.
    EXPECT_EQ(rec.image->row(0)[0], 10);
    // The history text records the flash used.
    EXPECT_NE(rec.history.find("flash="), std::string::npos);
}

TEST_F(RecorderTest, DirectToDiscSavesTheVideoBesideItsMovie) {
    for (const bool avi : {false, true}) {
        SCOPED_TRACE(avi);
        settings().setInt("Dynamic settings", "compressoutput", avi ? 1 : 0);
        CDynaRecDoc rec;
        rec.quiet = true;
        ASSERT_TRUE(rec.OnNewDocument());
        // The AVI pass starts one second later, so the two passes do not share a start time.
        ASSERT_TRUE(rec.startRecording(&live, when + (avi ? 1 : 0)));
        // An AVI is encoded when the recording stops; until then the frames go to a movie file beside it.
        const std::string moviePath = avi ? rec.movie->aviTargetName() : rec.movie->fileName;
        // For an AVI this intermediate movie file is removed once encoding has produced the AVI;
        // for .mve it is the file kept.
        const std::string unencoded = rec.movie->fileName;
        EXPECT_EQ(fs::path(moviePath).extension(), avi ? ".avi" : ".mve");
        // The title names the target without its extension.
        EXPECT_EQ(rec.GetTitle(), RecorderText::Recording + fs::path(moviePath).replace_extension().string());
        runFrames(rec, 20);
        const std::string dcs = fs::path(moviePath).replace_extension(".dcs").string();
        // After stopping, the title names the .dcs file written beside the movie, and that file is
        // what a reopened document loads.
        EXPECT_EQ(rec.GetTitle(), RecorderText::SavedAs + dcs);
        EXPECT_FALSE(rec.encoding());
        // Once encoded, the movie's file name points at the AVI.
        EXPECT_EQ(rec.movie->fileName, moviePath);
        EXPECT_TRUE(fs::exists(moviePath));
        // Only the .mve run keeps the unencoded file, since there it is the target itself.
        EXPECT_EQ(fs::exists(unencoded), !avi);
        CDidoRedDoc reopened;
        reopened.quiet = true;
        ASSERT_TRUE(reopened.OnOpenDocument(dcs));
        ASSERT_EQ(reopened.frameCount(), 10);
        reopened.selectFrame(0);
        const int first = reopened.image->row(0)[0]; // the camera counts on between recordings
        reopened.selectFrame(3);
        // Frames 0 and 3 differ by 3, so no frame was dropped between them.
        EXPECT_EQ(reopened.image->row(0)[0], first + 3);
    }
}

TEST_F(RecorderTest, WhileRecordingTheWindowCanShowTheFrameStoredLast) {
    for (const char* kind : {"memory", "mve", "avi"}) {
        SCOPED_TRACE(kind);
        const std::string k = kind;
        // The same check runs for a memory recording, a direct-to-disc .mve and a direct-to-disc
        // AVI.
        settings().setInt("Dynamic settings", "direct2disc", k == "memory" ? 0 : 1);
        settings().setInt("Dynamic settings", "compressoutput", k == "avi" ? 1 : 0);
        CDynaRecDoc rec;
        rec.quiet = true;
        ASSERT_TRUE(rec.OnNewDocument());
        ASSERT_TRUE(rec.startRecording(&live, when));
        EXPECT_FALSE(rec.showRecordedFrame()); // nothing stored yet
        for (int i = 0; i < 3; ++i) {
            // Each fgcheck delivers one new frame, which the recording stores.
            ASSERT_EQ(fgcheck(), FgCheck::NewFrame);
            ASSERT_TRUE(rec.showRecordedFrame()) << i;
            // The fake camera writes its frame count into blue; the record rectangle starts at x 8.
            EXPECT_EQ(rec.image->row(0)[0], fgGrabImage()->row(4)[3 * 8]) << i;
            EXPECT_EQ(rec.image->width, 640);
            EXPECT_FALSE(rec.showRecordedFrame()); // no newer frame: nothing to draw
        }
        // Stopped after three of the ten frames, before the movie fills.
        rec.stopRecording();
        EXPECT_FALSE(rec.showRecordedFrame());
        // A recording stopped early keeps the frames stored so far.
        EXPECT_EQ(rec.frameCount(), 3);
    }
}

TEST_F(RecorderTest, NoLiveDocumentNoRecording) {
    CDynaRecDoc rec;
    rec.quiet = true;
    ASSERT_TRUE(rec.OnNewDocument());
    // Without a live document there is no source of frames, so the start is refused.
    EXPECT_FALSE(rec.startRecording(nullptr, when));
    EXPECT_FALSE(rec.recording);
    // The camera layer is left not recording either.
    EXPECT_FALSE(fgIsRecording());
}

TEST_F(RecorderTest, AMovieThatCannotStartIsReported) {
    // The record folder does not exist, so the movie cannot start.
    settings().setString("directories", "recorddir", dir.file("no such folder"));
    CDynaRecDoc rec;
    ASSERT_TRUE(rec.OnNewDocument());
    DefaultPrompts prompts;
    setUserPrompts(&prompts);
    EXPECT_FALSE(rec.startRecording(&live, when));
    // Uninstalled before the assertions below, so a failing ASSERT cannot return with the camera
    // layer still pointing at the local prompts.
    setUserPrompts(nullptr);
    EXPECT_FALSE(rec.recording);
    ASSERT_FALSE(prompts.messages.empty());
    // rfind with position 0 matches only at the start, so this checks that the last message begins
    // with the failure text.
    EXPECT_EQ(prompts.messages.back().rfind(RecorderText::FailedToStart, 0), 0u);
}
TEST_F(RecorderTest, NewSequenceSettingsAskBeforeDroppingARecording) {
    settings().setInt("Dynamic settings", "direct2disc", 0);
    CDynaRecDoc rec;
    ASSERT_TRUE(rec.OnNewDocument());
    ASSERT_TRUE(rec.startRecording(&live, when));
    runFrames(rec, 20);
    ASSERT_EQ(rec.frameCount(), 10);
    // A recording held in memory counts as an unsaved change, which is what makes the settings
    // change ask first.
    ASSERT_TRUE(rec.IsModified());
    // Records every question and answers with whatever `answer` holds, starting at Cancel.
    struct Answering : DefaultPrompts {
        Answer answer = Answer::Cancel;
        Answer question(const std::string& text, bool, Answer) override {
            messages.push_back(text);
            return answer;
        }
    } prompts;
    setUserPrompts(&prompts);
    // In the order the checks below read them: 50 frames, skip 1, loop off, direct to disc on, the
    // record folder and the base name.
    const CDynaRecDoc::SequenceSettings values{50, 1, false, true, dir.file("takes"), "fold"};
    // Cancel keeps the recording and the settings.
    EXPECT_FALSE(rec.applySequenceSettings(values));
    EXPECT_EQ(rec.frameCount(), 10);
    EXPECT_EQ(settings().getInt("Dynamic settings", "no of frames", 0), 10);
    // No drops it and takes the values.
    prompts.answer = UserPrompts::Answer::No;
    EXPECT_TRUE(rec.applySequenceSettings(values));
    setUserPrompts(nullptr);
    // Each call asked once whether to save, so there are two questions in all.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].rfind("Save changes to ", 0), 0u);
    // Answering No discards the recording without saving, and the new values then take effect both
    // in the document and in the settings store.
    EXPECT_EQ(rec.frameCount(), 0);
    EXPECT_EQ(rec.framesToRecord, 50);
    EXPECT_EQ(rec.skipFrames, 1);
    EXPECT_EQ(rec.movie->loop, 0);
    EXPECT_EQ(settings().getInt("Dynamic settings", "no of frames", 0), 50);
    EXPECT_EQ(settings().getInt("Dynamic settings", "skip frames", -1), 1);
    EXPECT_EQ(settings().getInt("Dynamic settings", "loop", -1), 0);
    EXPECT_EQ(settings().getInt("Dynamic settings", "direct2disc", -1), 1);
    EXPECT_EQ(settings().getString("directories", "recorddir", ""), dir.file("takes"));
    EXPECT_EQ(settings().getString("directories", "basename", ""), "fold");
    EXPECT_EQ(rec.sequenceSettings().frames, 50);
}
} // namespace
