#pragma once
// A capture library for tests of the camera layer: named devices, properties
// that remember what they were set to, a log of every call, and frames
// written at once on request (so a request made before converting would
// overwrite the frame being converted), or never once it has stalled.

#include "core/acquisition/CaptureLibrary.h"
#include "core/acquisition/FrameGrabber.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// What a fake camera was told, kept after the camera layer let go of it.
struct FakeCameraState {
    std::map<int, float> values;
    std::map<int, int> autos;
    std::map<int, bool> absent;
    std::vector<std::string> calls;
};

class FakeCapture : public CaptureLibrary {
public:
    explicit FakeCapture(std::vector<std::string> names, FakeCameraState* state = nullptr)
        : names_(std::move(names)), state_(state ? state : &own_), values(state_->values),
          autos(state_->autos), absent(state_->absent), calls(state_->calls) {}

    int version() const override { return versionNumber; }
    int countCaptureDevices() override { return int(names_.size()); }
    std::string captureDeviceName(int d) override {
        return d >= 0 && d < int(names_.size()) ? names_[size_t(d)] : "";
    }
    bool initCapture(int device, const CaptureParams& params) override {
        calls.push_back("init " + std::to_string(device));
        params_ = params;
        open_ = device;
        return true;
    }
    void deinitCapture(int device) override {
        calls.push_back("deinit " + std::to_string(device));
        open_ = -1;
    }
    // Frame `next`: its number in blue, x / 8 in green and y / 4 in red.
    void doCapture(int) override {
        ++requests;
        if (stalled) {
            done_ = false; // the camera sends nothing more
            return;
        }
        for (int y = 0; y < params_.height; ++y)
            for (int x = 0; x < params_.width; ++x)
                params_.buffer[size_t(y) * params_.width + x] = pixelOf(next, x, y);
        ++next;
        done_ = true;
    }
    bool isCaptureDone(int) override { return done_; }
    bool waitCaptureDone(int, int) override { return done_; }
    void setFrameReady(std::function<void()>) override {}
    bool hasCaptureProperty(int, int p) override { return !absent.count(p); }
    float getCapturePropertyValue(int, int p) override { return absent.count(p) ? 0.0f : values[p]; }
    int getCapturePropertyAuto(int, int p) override { return autos[p]; }
    bool setCaptureProperty(int, int p, float v, int a) override {
        calls.push_back("set " + std::to_string(p) + " " + std::to_string(v) + " " + std::to_string(a));
        if (absent.count(p)) return false;
        values[p] = std::clamp(v, 0.0f, 1.0f);
        autos[p] = a;
        return true;
    }
    int missedFrames(int) const override { return 0; }
    bool grabStalled(int, std::string& message) override {
        if (stalled) message = "The camera has sent no picture for 3 seconds.";
        return stalled;
    }

    static uint32_t pixelOf(int n, int x, int y) {
        return (uint32_t(n) & 0xFF) | (uint32_t(x / 8) & 0xFF) << 8 | (uint32_t(y / 4) & 0xFF) << 16;
    }

    int versionNumber = 0x300;
    std::vector<std::string> names_;
    CaptureParams params_;
    int open_ = -1;
    bool done_ = false;
    int next = 1;
    int requests = 0;
    bool stalled = false;

private:
    FakeCameraState own_;
    FakeCameraState* state_;

public:
    std::map<int, float>& values;
    std::map<int, int>& autos;
    std::map<int, bool>& absent;
    std::vector<std::string>& calls;
};

// Installs a factory handing out fake cameras that share `state`; `fake` is
// the one the camera layer holds (null once it let go).
struct ScopedFakeCapture {
    explicit ScopedFakeCapture(std::vector<std::string> names) {
        setCaptureLibraryFactory([this, names](const std::string&) {
            auto library = std::make_unique<FakeCapture>(names, &state);
            fake = library.get();
            return library;
        });
    }
    ~ScopedFakeCapture() {
        fgterm();
        setCaptureLibraryFactory({});
    }
    FakeCapture* fake = nullptr;
    FakeCameraState state;
};
