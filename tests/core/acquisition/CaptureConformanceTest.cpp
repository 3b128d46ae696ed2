// What every CaptureLibrary must do for the camera layer: the synthetic camera
// always, the system's cameras through V4L2 where one exists (a v4l2loopback
// device fed by a producer does).

#include "core/acquisition/SyntheticCapture.h"
#include "core/acquisition/V4l2Capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {
// A named factory: the name becomes the suffix of each test's name, and make builds a fresh
// library for every test.
struct Implementation {
    const char* name;
    std::function<std::unique_ptr<CaptureLibrary>()> make;
};

const Implementation Implementations[] = {
    {"SyntheticPaced", [] { return std::make_unique<SyntheticCapture>(30.0, true); }},
    {"SyntheticUnpaced", [] { return std::make_unique<SyntheticCapture>(30.0, false); }},
    {"V4l2", [] { return std::make_unique<V4l2Capture>(); }},
};

class CaptureConformance : public ::testing::TestWithParam<Implementation> {
protected:
    void SetUp() override {
        library = GetParam().make();
        // An implementation with no device, such as V4L2 on a machine without cameras, skips every
        // test rather than failing.
        if (library->countCaptureDevices() < 1) GTEST_SKIP() << "no capture device here";
        // One 32-bit word per pixel, pre-filled with a value whose top byte is set, so any word
        // the library leaves unwritten fails the top-byte check below.
        buffer.assign(size_t(Width) * Height, 0xDEADBEEFu);
        params = {buffer.data(), Width, Height};
    }
    void TearDown() override {
        if (library) library->deinitCapture(0);
    }
    // Requests one frame and waits up to 5000 ms; the result is whether the frame completed in
    // that time.
    bool grab() {
        library->doCapture(0);
        return library->waitCaptureDone(0, 5000);
    }

    static constexpr int Width = 1280, Height = 960;
    std::unique_ptr<CaptureLibrary> library;
    std::vector<uint32_t> buffer;
    CaptureParams params;
};

TEST_P(CaptureConformance, ListsNamedDevicesOfARecentVersion) {
    // The camera layer's fginit refuses a library reporting 0x2FF, one below this minimum.
    EXPECT_GE(library->version(), 0x300);
    for (int i = 0; i < library->countCaptureDevices(); ++i) {
        const std::string name = library->captureDeviceName(i);
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_LE(name.size(), CaptureLibrary::MaxNameBytes) << i;
    }
    // One past the last device has no name.
    EXPECT_EQ(library->captureDeviceName(library->countCaptureDevices()), "");
    EXPECT_FALSE(library->initCapture(-1, params));
    // A null buffer is refused.
    EXPECT_FALSE(library->initCapture(0, CaptureParams{nullptr, Width, Height}));
}

TEST_P(CaptureConformance, DeliversARequestedFrameAndLeavesItAlone) {
    ASSERT_TRUE(library->initCapture(0, params));
    // Nothing is done before the first request.
    EXPECT_FALSE(library->isCaptureDone(0));
    std::atomic<int> notified{0};
    library->setFrameReady([&] { ++notified; });
    ASSERT_TRUE(grab());
    EXPECT_TRUE(library->isCaptureDone(0));
    EXPECT_GE(notified.load(), 1);
    // Every word was written, with nothing above the red byte.
    size_t lit = 0;
    for (uint32_t w : buffer) {
        ASSERT_EQ(w >> 24, 0u);
        // Counts the nonzero words; a frame that stayed black would leave most of them at zero.
        lit += w != 0;
    }
    EXPECT_GT(lit, buffer.size() / 2);
    // Nothing is written until the next request, however long the caller takes.
    const std::vector<uint32_t> kept = buffer;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The library must not write into the caller's buffer between requests.
    EXPECT_TRUE(buffer == kept);
    EXPECT_TRUE(library->isCaptureDone(0));
    ASSERT_TRUE(grab());
    library->deinitCapture(0);
    // After deinit nothing reads as done, and a short wait fails rather than blocking.
    EXPECT_FALSE(library->isCaptureDone(0));
    EXPECT_FALSE(library->waitCaptureDone(0, 10));
}

TEST_P(CaptureConformance, PropertiesAreNormalisedOrReportedAbsent) {
    ASSERT_TRUE(library->initCapture(0, params));
    for (int p : {CaptureProperty::Brightness, CaptureProperty::Contrast, CaptureProperty::Hue,
                  CaptureProperty::Saturation, CaptureProperty::Sharpness, CaptureProperty::WhiteBalance,
                  CaptureProperty::Exposure}) {
        SCOPED_TRACE(p);
        // A control the camera lacks reads as 0.
        if (!library->hasCaptureProperty(0, p)) {
            EXPECT_EQ(library->getCapturePropertyValue(0, p), 0.0f);
            continue;
        }
        for (float v : {0.25f, 0.75f}) {
            ASSERT_TRUE(library->setCaptureProperty(0, p, v, 0));
            // Values live in 0..1; the tolerance of 0.1 accepts a value read back that is not
            // exactly the one set.
            EXPECT_NEAR(library->getCapturePropertyValue(0, p), v, 0.1);
            // The auto flag reads back as the 0 that was set.
            EXPECT_EQ(library->getCapturePropertyAuto(0, p), 0);
        }
        const float before = library->getCapturePropertyValue(0, p);
        library->setCaptureProperty(0, p, 7.0f, 0); // clamped, never outside 0..1
        EXPECT_LE(library->getCapturePropertyValue(0, p), 1.0f);
        // Puts the control back, so the device is left as it was found.
        library->setCaptureProperty(0, p, before, 0);
    }
    // Device 5 was never opened, so it reports no controls.
    EXPECT_FALSE(library->hasCaptureProperty(5, CaptureProperty::Exposure));
}

// Uses each implementation's name as the parameter suffix in the test names.
INSTANTIATE_TEST_SUITE_P(Cameras, CaptureConformance, ::testing::ValuesIn(Implementations),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
