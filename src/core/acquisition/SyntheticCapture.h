#pragma once
// SyntheticCapture: a made-up camera with one device, "synthetic". It shows a
// live nailfold scene (core/synth) that shakes gently, with dark cells flowing
// through the loops, a focus that drifts slowly, and a brightness that follows
// the exposure property, so the brightness controller has something to do.
// Every frame carries the word "SYNTHETIC" in its bottom-left corner so it can
// never pass for a patient's picture.
//
// A paced camera delivers frames on its own thread at `fps`, like a real one:
// a frame that finds no request waiting is missed. An unpaced camera renders
// each requested frame at once (tests), its clock advancing 1 / fps a frame.

#include "core/acquisition/CaptureLibrary.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class SyntheticCapture : public CaptureLibrary {
public:
    explicit SyntheticCapture(double fps = 30.0, bool paced = true, uint64_t seed = 7);
    ~SyntheticCapture() override;

    int version() const override { return 0x300; }
    int countCaptureDevices() override { return 1; }
    std::string captureDeviceName(int device) override;
    bool synthetic() const override { return true; }

    bool initCapture(int device, const CaptureParams& params) override;
    void deinitCapture(int device) override;
    void doCapture(int device) override;
    bool isCaptureDone(int device) override;
    bool waitCaptureDone(int device, int milliseconds) override;
    void setFrameReady(std::function<void()> notify) override;

    bool hasCaptureProperty(int device, int property) override;
    float getCapturePropertyValue(int device, int property) override;
    int getCapturePropertyAuto(int device, int property) override;
    bool setCaptureProperty(int device, int property, float value, int autoFlag) override;
    int missedFrames(int device) const override;

    // Renders frame `index` of the scene into `target` (width x height words
    // as given to initCapture); the thread and tests use it.
    void render(int index, uint32_t* target);

private:
    struct Cell {
        size_t loop;
        double phase; // arc position at time 0, pixels
    };
    void buildScene(int width, int height);
    void run();
    bool valid(int device) const { return device == 0; }

    const double fps_;
    const bool paced_;
    const uint64_t seed_;

    // The scene: the world is the picture plus a margin for the shake.
    int width_ = 0, height_ = 0, worldWidth_ = 0;
    std::vector<uint8_t> sharp_, blurred_;           // world grey levels
    std::vector<std::vector<double>> loopX_, loopY_; // loop centre lines, world pixels
    std::vector<double> loopLength_, loopSpeed_;
    std::vector<Cell> cells_;
    std::vector<uint8_t> mixed_; // one frame before colouring

    CaptureParams params_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> notify_;
    bool open_ = false, stopping_ = false, requested_ = false, done_ = false;
    int missed_ = 0;
    float values_[16] = {};
    int autos_[16] = {};
    std::thread thread_;
};
