/*
 * Tests the camera layer behind fginit, fggrab, fgcheck and the fgSet calls against FakeCapture.
 * It covers which device is opened, how camera controls are saved and restored, how a flash
 * becomes an exposure, how frames are converted and handed on, and how a recording movie takes
 * frames from the rectangle it names. ScopedFakeCapture installs the fake before fginit and calls
 * fgterm when it goes out of scope. The fake writes a frame's number into blue, x / 8 into green
 * and y / 4 into red, so stored pixels show which frame and which place they came from.
 */
#include "FakeCapture.h"

#include "core/acquisition/BrightnessController.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/image/CZRimage.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
class FrameGrabberTest : public ::testing::Test {
protected:
    void SetUp() override {
        useTestSettings(dir);
        enableLog(true);
        // The controller would move the flash on its own; these tests drive it by hand.
        settings().setInt("autoflashcontrol", "flashon", 0);
    }
    // Reads the whole log; tests note its size first when only the later lines matter.
    std::string log() const { return readFileText(logFileName()); }
    TempDir dir;
    ProcessStateGuard guard; // the settings file and the log go back before the folder does
};

TEST_F(FrameGrabberTest, ChoosesTheDeviceByNameElseTheFirst) {
    struct Case {
        std::vector<std::string> names;
        std::string setting; // empty: the default name
        int chosen;
        bool notFound;
    };
    // Without a setting, the default name is looked for exactly as listed, trailing blank
    // included; when nothing matches, device 0 is opened and the not-found line is logged.
    const Case cases[] = {
        {{"webcam", "corvex3.0 "}, "", 1, false},
        {{"corvex3.0", "other"}, "", 0, true}, // the trailing blank matters
        // Named in the settings (which keep no trailing blank).
        {{"webcam", "USB microscope"}, "USB microscope", 1, false},
        {{"webcam"}, "nothing like it", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        if (!c.setting.empty()) settings().setString("miravel", "devicename", c.setting);
        ScopedFakeCapture capture(c.names);
        // Only the log lines written by this pass are searched.
        const size_t logBefore = log().size();
        ASSERT_EQ(fginit(), 1);
        EXPECT_EQ(fgDevice(), c.chosen);
        EXPECT_EQ(capture.state.calls.front(), "init " + std::to_string(c.chosen));
        const std::string lines = log().substr(logBefore);
        // Each device is logged as its index and its bracketed name.
        EXPECT_NE(lines.find("0=[" + c.names[0] + "]\n"), std::string::npos);
        EXPECT_EQ(lines.find("miravel not found\n") != std::string::npos, c.notFound);
        EXPECT_NE(lines.find("fginit ok\n"), std::string::npos);
        fgterm();
    }
}

TEST_F(FrameGrabberTest, NoDeviceOrAnOldLibraryOpensNothing) {
    {
        ScopedFakeCapture capture({});
        EXPECT_EQ(fginit(), 0);
        EXPECT_EQ(fgDevice(), -1);
        // Even with no device fggrab returns 1, while fgcheck reports no frame.
        EXPECT_EQ(fggrab(), 1);
        EXPECT_EQ(fgcheck(), FgCheck::NoFrame);
    }
    // A library reporting 0x2FF, one below the 0x300 that the other tests open, is refused as if
    // there were no device.
    setCaptureLibraryFactory([](const std::string&) {
        auto old = std::make_unique<FakeCapture>(std::vector<std::string>{"corvex3.0 "});
        old->versionNumber = 0x2FF;
        return old;
    });
    EXPECT_EQ(fginit(), 0);
    setCaptureLibraryFactory({});
    EXPECT_NE(log().find("no cameras found\n"), std::string::npos);
    // Without a device every setter only answers with what it holds.
    EXPECT_EQ(fgSetFlash(3000, true), 3000);
    EXPECT_EQ(fgCurrentFlash(), 0);
}

TEST_F(FrameGrabberTest, SavesAndRestoresTheCamerasOwnProperties) {
    ScopedFakeCapture capture({"corvex3.0 "});
    FakeCameraState& fake = capture.state;
    fake.values = {{CaptureProperty::Contrast, 0.3f},
                   {CaptureProperty::Hue, 0.1f},
                   {CaptureProperty::WhiteBalance, 0.9f}};
    fake.absent = {{CaptureProperty::Sharpness, true}};
    // fginit saves each control's old value, then sets hue and white balance to 0.5, as the
    // expectations below show.
    ASSERT_EQ(fginit(), 1);
    EXPECT_FLOAT_EQ(fake.values[CaptureProperty::Hue], 0.5f);
    EXPECT_FLOAT_EQ(fake.values[CaptureProperty::WhiteBalance], 0.5f);
    const std::string lines = log();
    // The saved value is logged with its auto flag.
    EXPECT_NE(lines.find("oldcontrast=0.300000 0\n"), std::string::npos);
    EXPECT_NE(lines.find("oldsharp: the camera has no such control\n"), std::string::npos);
    // Clears the record, so only the calls made by fgterm are left.
    fake.calls.clear();
    fgterm();
    // Restored backwards: white balance first, contrast last; the absent one not at all.
    std::vector<std::string> sets;
    for (const std::string& call : fake.calls)
        if (call.rfind("set ", 0) == 0) sets.push_back(call.substr(4, call.find(' ', 4) - 4));
    EXPECT_EQ(sets, (std::vector<std::string>{"7", "3", "2", "14", "0", "1"}));
    // The device is closed only after every control is restored.
    EXPECT_EQ(fake.calls.back(), "deinit 0");
}

TEST_F(FrameGrabberTest, FlashBecomesExposureClampedToTheProperty) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    FakeCameraState& fake = capture.state;
    struct Case {
        int flash;
        float exposure;
        int stored;
    };
    const Case cases[] = {
        {3750, 0.5f, 3750}, {2500, 0.0f, 2500}, {5000, 1.0f, 5000}, {9000, 1.0f, 5000}, {100, 0.0f, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flash);
        fgSetFlash(c.flash, false);
        EXPECT_NEAR(fake.values[CaptureProperty::Exposure], c.exposure, 1e-6);
        EXPECT_EQ(fgSettings().exposure, c.stored);
        EXPECT_EQ(fgSettings().flashDuration, c.flash);
    }
    fake.calls.clear();
    // With the second argument false, an unchanged flash makes no camera call; true forces one.
    fgSetFlash(100, false); // the same flash again: the camera is not called
    EXPECT_TRUE(fake.calls.empty());
    fgSetFlash(100, true);
    EXPECT_EQ(fake.calls.size(), 1u);
    fake.values[CaptureProperty::Exposure] = 0.25f;
    fgSetFlash(0, false); // no flash leaves the exposure alone
    EXPECT_FLOAT_EQ(fake.values[CaptureProperty::Exposure], 0.25f);
}

TEST_F(FrameGrabberTest, ConvertsTheCompletedFrameBeforeRequestingTheNext) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    ASSERT_EQ(fggrab(), 1); // requests frame 1
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_EQ(fgcheck(), FgCheck::NewFrame);
        const CZRimage& grab = *fgGrabImage();
        // The fake writes a frame the moment it is requested, so if the layer asked for the next
        // frame before converting this one, the blue at x 700, y 500 would already be frame + 1.
        EXPECT_EQ(grab.row(500)[3 * 700], uint8_t(frame)) << "the grab image shows a later frame";
        EXPECT_EQ(grab.frameNumber, 2 * frame);
    }
    EXPECT_EQ(fgFramesGrabbed(), 3);
    CZRimage copy(64, 48, 0, FieldMode::Frame, ColourSet::Grey);
    // fggetimage copies the last frame into the given image, replacing its grey 64 by 48 layout
    // with the colour frame; the blue in row 10 holds frame 3.
    ASSERT_EQ(fggetimage(&copy), 1);
    EXPECT_EQ(copy.colourSet, ColourSet::Colour);
    EXPECT_EQ(copy.row(10)[0], 3);
    // A picture without pixels and a null pointer are both refused, each with its own log line.
    CZRimage empty;
    EXPECT_EQ(fggetimage(&empty), 0);
    EXPECT_EQ(fggetimage(nullptr), 0);
    const std::string lines = log();
    EXPECT_NE(lines.find("fggetimage:zero image\n"), std::string::npos);
    EXPECT_NE(lines.find("fggetimage:NULL image\n"), std::string::npos);
    // After fgstop no frame arrives.
    fgstop();
    EXPECT_EQ(fgcheck(), FgCheck::NoFrame);
}

// A memory movie of `slots` frames recording the rectangle given.
struct Recording {
    // By default the 64 by 48 rectangle at the top-left is recorded, looping.
    explicit Recording(int slots, int skip = 0, bool loop = true, int left = 0, int top = 0, int width = 64,
                       int height = 48) {
        movie.loop = loop;
        // Record's result tells whether the movie was set up to record.
        ok = movie.Record(slots, "", skip, left, top, width, height, true);
    }
    CZRMovie movie;
    bool ok = false;
};

TEST_F(FrameGrabberTest, SkippingKeepsEveryThirdFrameFromTheFirst) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    Recording r(4, 2);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(fgIsRecording());
    // Ten frames, with two skipped after each one kept, fill the four slots.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(fgcheck(), FgCheck::NewFrame);
    r.movie.stopRecordingFed();
    ASSERT_EQ(r.movie.count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.movie.selectImage(i)->row(0)[0], uint8_t(1 + 3 * i)) << i; // frames 1, 4, 7, 10
        EXPECT_EQ(r.movie.frameHeader(i).frameNumber, uint32_t(2 + 6 * i));
    }
}

TEST_F(FrameGrabberTest, AFullMovieStopsGrabbingAndThenTheRecording) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    Recording r(3, 0, false);
    ASSERT_TRUE(r.ok);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(fgcheck(), FgCheck::NewFrame);
    // A full movie without loop stops the grabbing at once but stays the recording until the next
    // fgRecordDone.
    EXPECT_FALSE(fgIsGrabbing());
    EXPECT_TRUE(fgIsRecording());
    EXPECT_EQ(fgRecordDone(), 0); // the idle cycle after: the recording ends
    EXPECT_FALSE(fgIsRecording());
    // With nothing recording it returns 1.
    EXPECT_EQ(fgRecordDone(), 1);
    EXPECT_EQ(r.movie.count, 3);
}

TEST_F(FrameGrabberTest, StoppingAnotherMovieChangesNothing) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    Recording r(3);
    CZRMovie other;
    // Stopping a movie that is not the one recording still returns 1, but the recording goes on.
    EXPECT_EQ(fgStopRecording(&other), 1);
    EXPECT_TRUE(fgIsRecording());
    EXPECT_EQ(fgStopRecording(&r.movie), 1);
    EXPECT_FALSE(fgIsRecording());
}

TEST_F(FrameGrabberTest, TheRecordRectangleStaysInsideTheFrame) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    struct Case {
        int x, y, left, top;
    };
    // (1250, 940) is pulled back so the 64 by 48 rectangle ends at the frame edge, at left 1216
    // and top 912; negative origins clamp to 0.
    const Case cases[] = {{100, 50, 100, 50}, {1250, 940, 1280 - 64, 960 - 48}, {-30, -5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Recording r(2, 0, true, c.x, c.y);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(fgcheck(), FgCheck::NewFrame);
        // Moving the region of interest moves it too, clipped the same way.
        fgSetRecOrigin(5000, 5000);
        ASSERT_EQ(fgcheck(), FgCheck::NewFrame);
        r.movie.stopRecordingFed();
        const CZRimage& first = *r.movie.selectImage(0);
        // Green is x / 8 and red y / 4 of the first pixel, so a left of 1216 gives 152 and a top
        // of 912 gives 228.
        EXPECT_EQ(first.row(0)[1], uint8_t(c.left / 8));
        EXPECT_EQ(first.row(0)[2], uint8_t(c.top / 4));
        EXPECT_EQ(first.row(47)[3 * 63 + 1], uint8_t((c.left + 63) / 8));
        const CZRimage& moved = *r.movie.selectImage(1);
        // The moved rectangle's last pixel is the frame's last, x 1279 and y 959.
        EXPECT_EQ(moved.row(47)[3 * 63 + 1], uint8_t(1279 / 8));
        EXPECT_EQ(moved.row(47)[3 * 63 + 2], uint8_t(959 / 4));
    }
    // A rectangle larger than the frame cannot be recorded.
    CZRMovie big;
    // 1300 is wider than the 1280 frame.
    big.Record(1, "", 0, 0, 0, 1300, 48, true);
    EXPECT_FALSE(fgIsRecording());
}

TEST_F(FrameGrabberTest, AnOddWidthRecordsTheMoviesRoundedWidth) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    Recording r(5, 0, true, 10, 20, 643, 101);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(fgIsRecording());
    for (int i = 0; i < 5; ++i) ASSERT_EQ(fgcheck(), FgCheck::NewFrame);
    r.movie.stopRecordingFed();
    ASSERT_EQ(r.movie.count, 5);
    for (int i = 0; i < 5; ++i) {
        const CZRimage& frame = *r.movie.selectImage(i);
        EXPECT_EQ(frame.width, 640);
        EXPECT_EQ(frame.height, 101);
        // The bottom-right pixel, x 639 and y 100, carries frame 1 + i in blue.
        EXPECT_EQ(frame.row(100)[3 * 639], uint8_t(1 + i));
    }
}

TEST_F(FrameGrabberTest, CameraTypeChoosesGreyOrColourAndReopens) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    EXPECT_EQ(fgGrabImage()->colourSet, ColourSet::Colour);
    // Changing the camera type reopens the camera and switches the grab image; 11 gives grey and
    // 12 gives colour.
    ASSERT_EQ(fgSetCameraType(11), 1);
    EXPECT_EQ(fgGrabImage()->colourSet, ColourSet::Grey);
    EXPECT_EQ(fgSettings().cameraType, 11);
    ASSERT_EQ(fgSetCameraType(12), 1);
    EXPECT_EQ(fgGrabImage()->colourSet, ColourSet::Colour);
}

TEST_F(FrameGrabberTest, LevelsAreReadBackFromTheCamera) {
    ScopedFakeCapture capture({"corvex3.0 "});
    ASSERT_EQ(fginit(), 1);
    EXPECT_EQ(fgSetBlackLevel(400), 400);
    // Levels map to the camera property in thousandths, as 400 giving 0.4 shows.
    EXPECT_NEAR(capture.state.values[CaptureProperty::Brightness], 0.4f, 1e-6);
    EXPECT_EQ(fgSetWhiteLevel(2000), 1000); // the camera holds at most 1.0
    // Any nonzero gain turns the boost on and reads back as 1; 0 turns it off.
    EXPECT_EQ(fgSetGain(1), 1);
    EXPECT_TRUE(fgSettings().gainBoost);
    EXPECT_EQ(fgSetGain(5), 1);
    EXPECT_EQ(fgSetGain(0), 0);
    EXPECT_FALSE(fgSettings().gainBoost);
    // After fgterm the settings store holds the white level as read back and the grab width.
    fgterm();
    EXPECT_EQ(settings().getInt("miravel", "whitelevel", -1), 1000);
    EXPECT_EQ(settings().getInt("miravel", "grabwidth", -1), 1280);
}
} // namespace
