#pragma once
// V4l2Capture: the system's USB cameras and webcams through libv4l2, which
// turns the cameras' own formats into RGB24.
//
// Devices are the video nodes that capture (UVC cameras add metadata nodes,
// which are left out), in the order of their node numbers; a device's name is
// the driver's card name (at most 32 bytes). Frames are never stretched: the
// camera's 4:3 mode closest to the requested size is taken (else the closest
// mode of any shape) and its picture laid 1:1 at the centre of the target,
// cropped or padded with black. A capture thread dequeues the camera's
// buffers; when a frame has been requested it converts the next one into the
// target buffer, otherwise the frame is missed.
//
// Properties map to V4L2 controls normalised by their range: brightness,
// contrast, hue (auto: hue auto), saturation, sharpness, white balance (the
// white balance temperature; auto: auto white balance) and exposure (the
// absolute exposure time; auto: the exposure menu's manual entry or not).

#include "core/acquisition/CaptureLibrary.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class V4l2Capture : public CaptureLibrary {
public:
    // Lists the capture nodes under `folder` ("/dev" normally).
    explicit V4l2Capture(std::string folder = "/dev");
    ~V4l2Capture() override;

    int version() const override { return 0x300; }
    int countCaptureDevices() override { return int(nodes_.size()); }
    std::string captureDeviceName(int device) override;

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
    // A requested frame that has not come for StallSeconds since the request
    // or the last frame the camera sent, or a camera that failed (unplugged).
    bool grabStalled(int device, std::string& message) override;

    // The node of a device, and the camera mode chosen at initCapture.
    const std::string& nodePath(int device) const;
    int modeWidth() const { return modeWidth_; }
    int modeHeight() const { return modeHeight_; }

private:
    struct Node {
        std::string path, name;
    };
    struct Mapped {
        void* start = nullptr;
        size_t length = 0;
    };
    bool open(int device) const { return device >= 0 && device == openDevice_ && fd_ >= 0; }
    bool chooseMode(int width, int height);
    void run();
    void convert(const uint8_t* rgb, size_t bytes);
    void closeDevice();

    std::vector<Node> nodes_;
    int openDevice_ = -1;
    int fd_ = -1;
    int modeWidth_ = 0, modeHeight_ = 0, modeStride_ = 0;
    std::vector<Mapped> buffers_;
    CaptureParams params_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> notify_;
    bool requested_ = false, done_ = false;
    std::atomic<bool> stopping_{false};
    int missed_ = 0;
    // The grab check: when a frame last came (or was asked for), and the
    // error that stopped the camera.
    std::chrono::steady_clock::time_point lastActivity_;
    std::string failure_;
    std::thread thread_;
};
