#include "core/acquisition/BrightnessController.h"
#include "core/acquisition/CaptureLibrary.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/SyntheticCapture.h"
#include "core/image/CZRimage.h"
#include "core/settings/SettingsStore.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {
BrightnessController controllerAt(int brightness) {
    BrightnessController c;
    c.setFrameRate(30);
    c.brightness = brightness;
    return c;
}

// A grey picture of one level.
std::unique_ptr<CZRimage> flat(int level) {
    auto image = std::make_unique<CZRimage>(64, 48, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < image->height; ++y) std::memset(image->row(y), level, size_t(image->rowBytes));
    return image;
}

TEST(BrightnessController, ControlStepsFollowTheLoopRules) {
    struct Case {
        const char* what;
        int level;         // the picture's grey level
        int flash;         // before
        int lastGood;      // before
        int flashAfter;    // after one frame
        int lastGoodAfter; // after one frame
    };
    const Case cases[] = {
        {"err 50 moves the flash by alpha x gain x err", 120, 500, 500, 504, 500},
        {"no tissue takes the last good flash at once", 20, 900, 700, 700, 700},
        {"within the good range the flash is remembered", 165, 800, 500, 800, 800},
        {"below the minimum the last good flash is kept", 250, 40, 300, 300, 300},
        {"a last good flash above the maximum is halved first", 20, 900, 6000, 2500, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrightnessController b;
        b.setFrameRate(30);
        EXPECT_NEAR(b.alpha, 1 - std::exp(-1.0 / 120), 1e-12);
        b.flash = c.flash;
        b.lastGood = c.lastGood;
        b.processFrame(*flat(c.level));
        EXPECT_EQ(b.brightness, c.level);
        EXPECT_EQ(b.flash, c.flashAfter);
        EXPECT_EQ(b.lastGood, c.lastGoodAfter);
    }
}

TEST(BrightnessController, MeasuresTheWholePictureGreyFromColour) {
    EXPECT_EQ(BrightnessController::measure(*flat(77)), 77);
    // Blue, green, red = 10, 200, 100: 0.114 x 10 + 0.587 x 200 + 0.299 x 100 = 148.44.
    CZRimage colour(64, 48, 0, FieldMode::Frame, ColourSet::Colour);
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) {
            colour.row(y)[3 * x] = 10;
            colour.row(y)[3 * x + 1] = y < 24 ? 200 : 0;
            colour.row(y)[3 * x + 2] = 100;
        }
    // Half the rows lack the green: (148.44 + 31.04) / 2 = 89.74.
    EXPECT_EQ(BrightnessController::measure(colour), 89);
    EXPECT_EQ(BrightnessController::measure(CZRimage()), -1);
    // A picture without pixels leaves the last brightness.
    BrightnessController b = controllerAt(99);
    b.processFrame(CZRimage());
    EXPECT_EQ(b.brightness, 99);
}

TEST(BrightnessController, OffChangesNothing) {
    BrightnessController b = controllerAt(0);
    b.on = false;
    b.flash = 1234;
    b.processFrame(*flat(10));
    EXPECT_EQ(b.flash, 1234);
    EXPECT_EQ(b.brightness, 0);
}

// The synthetic camera through the camera layer: the controller brings the
// picture to its target from either side.
class BrightnessOnCamera : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        useTestSettings(dir);
        settings().setString("miravel", "devicename", SyntheticDeviceName);
        settings().setDouble("autoflashcontrol", "flashgain3", 150.0); // converges in a few seconds of frames
        setCaptureLibraryFactory(
            [](const std::string&) { return std::make_unique<SyntheticCapture>(30.0, false); });
    }
    void TearDown() override {
        fgterm();
        setCaptureLibraryFactory({});
    }
    TempDir dir;
    ProcessStateGuard guard; // the settings file and the log go back before the folder does
};

TEST_P(BrightnessOnCamera, ConvergesOnTheTarget) {
    settings().setInt("miravel", "flashduration", GetParam());
    ASSERT_EQ(fginit(), 1);
    ASSERT_TRUE(fgIsSynthetic());
    fgSetFlash(GetParam(), true); // the first frame already has this exposure
    ASSERT_EQ(fggrab(), 1);
    BrightnessController& b = brightnessController();
    b.setFlash(GetParam());
    ASSERT_EQ(fgwait(2000), FgCheck::NewFrame);
    const int start = b.brightness;
    if (GetParam() < 3500)
        EXPECT_LT(start, b.target - 50) << "too dark to start with";
    else
        EXPECT_GT(start, b.target + 20) << "too bright to start with";
    for (int i = 0; i < 400; ++i) ASSERT_EQ(fgwait(2000), FgCheck::NewFrame);
    EXPECT_NEAR(b.brightness, b.target, b.goodErr);
    EXPECT_EQ(fgCurrentFlash(), b.flash);
}

// From the dark side the start is well below the target whatever the noise of the first frame (2900 us lands
// about 30 below it, right at the limit of the check above).
INSTANTIATE_TEST_SUITE_P(FromDarkAndBright, BrightnessOnCamera, ::testing::Values(2500, 4990));
} // namespace
