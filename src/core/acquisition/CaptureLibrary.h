#pragma once
// CaptureLibrary: the capture library's operations as an interface, so the
// camera layer (fg*) talks to real USB cameras (V4l2Capture) and to the
// synthetic camera (SyntheticCapture) the same way.
//
// The protocol is the library's: initCapture hands over a target buffer of
// width x height 32-bit words (blue in bits 0-7, green 8-15, red 16-23);
// doCapture requests one frame, which the library writes into the buffer on
// its own thread; isCaptureDone turns true once the frame is complete. The
// library never touches the buffer between a completed frame and the next
// doCapture, so the caller converts the frame before requesting the next.
//
// Properties are normalised to 0..1. A property the device lacks is reported
// by hasCaptureProperty and reads as 0; setting it changes nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace CaptureProperty {
inline constexpr int Brightness = 0;
inline constexpr int Contrast = 1;
inline constexpr int Hue = 2;
inline constexpr int Saturation = 3;
inline constexpr int Sharpness = 4;
inline constexpr int WhiteBalance = 7;
inline constexpr int Exposure = 14;
} // namespace CaptureProperty

struct CaptureParams {
    uint32_t* buffer = nullptr;
    int width = 0;
    int height = 0;
};

class CaptureLibrary {
public:
    virtual ~CaptureLibrary() = default;

    // Below 0x300 the camera layer refuses the library.
    virtual int version() const = 0;
    virtual int countCaptureDevices() = 0;
    // The device's name, at most MaxNameBytes bytes.
    virtual std::string captureDeviceName(int device) = 0;
    static constexpr size_t MaxNameBytes = 32;
    // Frames of this library are made up, never a patient's.
    virtual bool synthetic() const { return false; }

    virtual bool initCapture(int device, const CaptureParams& params) = 0;
    virtual void deinitCapture(int device) = 0;
    virtual void doCapture(int device) = 0;
    virtual bool isCaptureDone(int device) = 0;
    // Waits up to `milliseconds` for the requested frame (for callers without
    // an event loop: the command-line tool and tests).
    virtual bool waitCaptureDone(int device, int milliseconds) = 0;
    // Called on the library's thread when a requested frame completes; the
    // desktop program posts it to its own thread, where fgcheck runs.
    virtual void setFrameReady(std::function<void()> notify) = 0;

    virtual bool hasCaptureProperty(int device, int property) = 0;
    virtual float getCapturePropertyValue(int device, int property) = 0;
    virtual int getCapturePropertyAuto(int device, int property) = 0;
    virtual bool setCaptureProperty(int device, int property, float value, int autoFlag) = 0;

    // Frames the device delivered while no frame was requested (the caller
    // fell behind the camera).
    virtual int missedFrames(int device) const = 0;

    // A grab that has stopped: a requested frame did not come for
    // StallSeconds, or the device failed. `message` then says so for the
    // user. A library that cannot stall never reports one.
    virtual bool grabStalled(int /*device*/, std::string& /*message*/) { return false; }
    static constexpr int StallSeconds = 3;
};

// The library for a device name: the synthetic camera for "synthetic", else
// the system's cameras. Tests replace it.
using CaptureLibraryFactory = std::function<std::unique_ptr<CaptureLibrary>(const std::string& deviceName)>;
std::unique_ptr<CaptureLibrary> makeCaptureLibrary(const std::string& deviceName);
void setCaptureLibraryFactory(CaptureLibraryFactory factory); // empty restores the default

inline constexpr const char* SyntheticDeviceName = "synthetic";
