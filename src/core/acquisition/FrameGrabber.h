#pragma once
// The camera layer: one camera at a time, as free functions over module state.
// It opens a capture device through the CaptureLibrary interface, converts
// every completed frame into the grab image (1280 x 960), maps the hardware
// settings of section "miravel" onto camera properties, feeds the brightness
// controller and, while a recording runs, hands every kept frame to the movie.
//
// The device is chosen by the "devicename" setting (default "corvex3.0 ",
// trailing blank included); "synthetic" chooses the synthetic camera. When no
// device has the name, the first capture device is used.
//
// Threads: everything here runs on one thread (the desktop program's user
// interface thread, or the command-line tool's). The library's capture thread
// only fills the capture buffer after a request and reports completion;
// fgcheck converts a completed frame before it requests the next.

#include <functional>
#include <string>
#include <vector>

class CZRimage;
class CZRMovie;
class CaptureLibrary;

namespace FgCheck {
inline constexpr int NoFrame = 0;
inline constexpr int NewFrame = 6; // bit 2: repaint the live view
} // namespace FgCheck

inline constexpr int FgFrameWidth = 1280;
inline constexpr int FgFrameHeight = 960;
inline constexpr const char* FgDefaultDeviceName = "corvex3.0 ";

int fgLoadLibrary();
int fginit();
int fgterm();
int fggrab();
int fgstop();
int fgcheck();
bool fgIsGrabbing();
bool fgIsRecording();
int fggetimage(CZRimage* dest);
// fggetimage without its log line: the live picture copies every frame, and
// the log would grow by a line thirty times a second.
int fgShowFrame(CZRimage* dest);

int fgSetFlash(int us, bool force);
int fgSetBlackLevel(int v);
int fgSetWhiteLevel(int v);
int fgSetGain(int index);
int fgSetCameraType(int type);
void fgSetColourLevels(int red, int green, int blue);
int fgRedLevel();
int fgGreenLevel();
int fgBlueLevel();

int fgAllocbufs(int width, int height);
int fgFreebufs();
int fgRecordMovie(CZRMovie* movie, int skip, int x, int y, int width, int height);
int fgSetRecOrigin(int x, int y);
int fgStopRecording(CZRMovie* movie);
int fgRecordDone();

// The hardware settings of section "miravel" the layer keeps while it runs.
struct FgSettings {
    int whiteLevel = 0, blackLevel = 0, gain = 0;
    int dualMonitor = 0, inputChannel = 0;
    int grabLeft = 0, grabTop = 0, grabWidth = 768, grabHeight = 512;
    int stepX = 1, stepY = 1, zoomX = 1, zoomY = 1;
    int cameraType = 12;
    int showErrors = 0;
    int grabColour = 1;
    int flashDuration = 0;
    int redLevel = 0, greenLevel = 9, blueLevel = 30;
    int binning = 0, grabFullSize = 1, grabFixedPixelSize = 1;
    int userGrabWidth = 200, userGrabHeight = 100;
    int exposure = 10000;
    bool gainBoost = true, gamma = false;
    double fps = 30.0;
    int noStrobe = 1;
    std::string deviceName = FgDefaultDeviceName;
};
void fgLoadSettings();
// A device name for this run only, in place of the "devicename" setting (the
// command line's --device); empty lets the setting decide again.
void fgUseDeviceName(const std::string& name);
// The device the layer opens among `names` for the name wanted: the first so
// named, else the first device (found false); -1 without devices.
int fgChooseDevice(const std::vector<std::string>& names, const std::string& wanted, bool& found);
void fgSaveSettings();
FgSettings& fgSettings();

// What the rest of the program reads about the open camera.
int fgDevice();                    // -1 when closed
const std::string& fgDeviceName(); // the open device's name
bool fgIsSynthetic();              // the open camera makes its frames up
CaptureLibrary* fgLibrary();
CZRimage* fgGrabImage(); // null when closed
int fgCurrentFlash();
int fgFramesGrabbed();
unsigned fgFrameCounter();
// Frames the camera delivered while none was requested (the program fell behind).
int fgMissedFrames();
// While grabbing: whether the camera reports a stalled grab, with its message.
bool fgGrabStalled(std::string& message);
// Waits up to `milliseconds` for a frame and runs fgcheck (no event loop).
int fgwait(int milliseconds);
// Called on the capture thread when a frame completes; the desktop program
// posts it to its own thread and runs fgcheck there.
void fgSetFrameReady(std::function<void()> notify);

// What the user interface asks of the camera, with this camera layer's answers:
// no trigger input, no flickerless mode, binning off, a pixel clock of
// 0..1 MHz in steps of 1 that changes nothing, no focus motor (the focus
// commands do nothing) and one video input channel.
struct FgCapabilities {
    bool triggerInput = false;
    bool flickerless = false;
    bool binning = false;
    int pixelClockMin = 0, pixelClockMax = 1, pixelClockStep = 1;
    bool focusMotor = false;
    int inputChannels = 1;
};
inline constexpr FgCapabilities fgCapabilities() {
    return {};
}
// Accepted and without effect.
inline bool fgSetPixelClock(int) {
    return true;
}

// The camera's name for documents and information texts: "Miravel", marked
// when the frames are synthetic.
std::string fgCapturedBy();
