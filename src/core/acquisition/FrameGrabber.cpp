// The camera layer's state, opening and closing, the frame loop and the
// hardware settings. The recording path is in FrameGrabberRecording.cpp.

#include "core/acquisition/FrameGrabber.h"

#include "core/acquisition/BrightnessController.h"
#include "core/acquisition/CaptureLibrary.h"
#include "core/acquisition/CopyRgb32.h"
#include "core/acquisition/FocusController.h"
#include "core/acquisition/FrameGrabberState.h"
#include "core/image/CZRchildimage.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* Section = "miravel";

// One camera control whose value and auto flag fginit records and fgterm puts back. word names it
// in the log.
struct SavedProperty {
    int property;
    const char* word;
    bool setHalf; // set to 0.5, manual, right after reading
};
// The order of reading; restoring goes backwards.
constexpr SavedProperty Saved[] = {
    {CaptureProperty::Contrast, "oldcontrast", false}, {CaptureProperty::Brightness, "oldbright", false},
    {CaptureProperty::Exposure, "oldexp", false},      {CaptureProperty::Hue, "oldhue", true},
    {CaptureProperty::Saturation, "oldsat", true},     {CaptureProperty::Sharpness, "oldsharp", true},
    {CaptureProperty::WhiteBalance, "oldwb", true},
};
// Keeps the table and FgState's saved array the same length, since fginit and fgterm index both
// with the same i.
static_assert(std::size(Saved) == FgState::SavedCount);

// Sets a normalised property and reads it back; an absent one reads as `value`.
float setAndReadBack(int property, float value) {
    // The property is set in manual mode (auto flag 0). The value returned is the one the device
    // reports, so callers store that rather than the request.
    FgState& s = fgState();
    s.library->setCaptureProperty(s.device, property, value, 0);
    if (!s.library->hasCaptureProperty(s.device, property)) return value;
    return s.library->getCapturePropertyValue(s.device, property);
}
} // namespace

FgState& fgState() {
    // One state for the process, created on first use; every fg function works on it.
    static FgState state;
    return state;
}

FgSettings& fgSettings() {
    return fgState().settings;
}

void fgLoadSettings() {
    const SettingsStore& st = settings();
    FgSettings& s = fgSettings();
    // Missing keys take the defaults shown. showErrors and flashDuration keep their current values
    // as defaults.
    s.whiteLevel = st.getInt(Section, "whitelevel", 0);
    s.blackLevel = st.getInt(Section, "blacklevel", 0);
    s.gain = st.getInt(Section, "gain", 0);
    s.dualMonitor = st.getInt(Section, "DualMonitor", 0);
    s.inputChannel = st.getInt(Section, "InputChannel", 0);
    s.grabLeft = st.getInt(Section, "grabLeft", 0);
    s.grabTop = st.getInt(Section, "grabTop", 0);
    s.grabWidth = st.getInt(Section, "grabwidth", 768);
    s.grabHeight = st.getInt(Section, "grabHeight", 512);
    s.stepX = st.getInt(Section, "IPstepx", 1);
    s.stepY = st.getInt(Section, "IPstepy", 1);
    s.zoomX = st.getInt(Section, "zoomx", 1);
    s.zoomY = st.getInt(Section, "zoomy", 1);
    s.cameraType = st.getInt(Section, "CameraType", 12);
    s.showErrors = st.getInt(Section, "ShowErrors", s.showErrors);
    s.grabColour = st.getInt(Section, "grabcolour", 1);
    s.flashDuration = st.getInt(Section, "flashduration", s.flashDuration);
    s.redLevel = st.getInt(Section, "redlevel", 0);
    s.greenLevel = st.getInt(Section, "greenlevel", 9);
    s.blueLevel = st.getInt(Section, "bluelevel", 30);
    s.binning = st.getInt(Section, "binning", 0);
    s.grabFullSize = st.getInt(Section, "grabfullsize", 1);
    s.grabFixedPixelSize = st.getInt(Section, "grabfixedpixelsz", 1);
    s.userGrabWidth = st.getInt(Section, "usergrabwidth", 200);
    s.userGrabHeight = st.getInt(Section, "usergrabHeight", 100);
    s.exposure = st.getInt(Section, "exposure", 10000);
    s.gainBoost = st.getInt(Section, "gainboost", 1) != 0;
    s.gamma = st.getInt(Section, "gamma", 0) != 0;
    s.fps = st.getDouble(Section, "fps", 30.0);
    // Written as a negated test so that a NaN rate also falls back to 30.
    if (!(s.fps > 0 && s.fps <= 1000)) s.fps = 30.0;
    s.noStrobe = st.getInt(Section, "nostrobe", 1);
    s.deviceName = st.getString(Section, "devicename", FgDefaultDeviceName);
    // A name given through fgUseDeviceName replaces the stored one. fgSaveSettings never writes
    // deviceName, so the override is not stored.
    if (!fgState().deviceOverride.empty()) s.deviceName = fgState().deviceOverride;
}

void fgUseDeviceName(const std::string& name) {
    fgState().deviceOverride = name;
}

// Example: with names {"a","b"}, wanted "b" returns 1 with found true, wanted "c" returns 0 with
// found false, and an empty list returns -1.
int fgChooseDevice(const std::vector<std::string>& names, const std::string& wanted, bool& found) {
    const auto it = std::find(names.begin(), names.end(), wanted);
    found = it != names.end();
    if (found) return int(it - names.begin());
    // Without the named camera the first one is used: a refusal would leave
    // every other camera without a picture.
    return names.empty() ? -1 : 0;
}

// Writes the same keys fgLoadSettings reads, except nostrobe and devicename, which are only read.
void fgSaveSettings() {
    const SettingsStore& st = settings();
    const FgSettings& s = fgSettings();
    st.setInt(Section, "whitelevel", s.whiteLevel);
    st.setInt(Section, "blacklevel", s.blackLevel);
    st.setInt(Section, "gain", s.gain);
    st.setInt(Section, "DualMonitor", s.dualMonitor);
    st.setInt(Section, "InputChannel", s.inputChannel);
    st.setInt(Section, "grabLeft", s.grabLeft);
    st.setInt(Section, "grabTop", s.grabTop);
    st.setInt(Section, "grabwidth", s.grabWidth);
    st.setInt(Section, "grabHeight", s.grabHeight);
    st.setInt(Section, "IPstepx", s.stepX);
    st.setInt(Section, "IPstepy", s.stepY);
    st.setInt(Section, "zoomx", s.zoomX);
    st.setInt(Section, "zoomy", s.zoomY);
    st.setInt(Section, "CameraType", s.cameraType);
    st.setInt(Section, "ShowErrors", s.showErrors);
    st.setInt(Section, "grabcolour", s.grabColour);
    st.setInt(Section, "flashduration", s.flashDuration);
    st.setInt(Section, "redlevel", s.redLevel);
    st.setInt(Section, "greenlevel", s.greenLevel);
    st.setInt(Section, "bluelevel", s.blueLevel);
    st.setInt(Section, "binning", s.binning);
    st.setInt(Section, "grabfullsize", s.grabFullSize);
    st.setInt(Section, "grabfixedpixelsz", s.grabFixedPixelSize);
    st.setInt(Section, "usergrabwidth", s.userGrabWidth);
    st.setInt(Section, "usergrabHeight", s.userGrabHeight);
    st.setInt(Section, "exposure", s.exposure);
    st.setInt(Section, "gainboost", s.gainBoost ? 1 : 0);
    st.setInt(Section, "gamma", s.gamma ? 1 : 0);
    st.setDouble(Section, "fps", s.fps);
}

int fgLoadLibrary() {
    FgState& s = fgState();
    s.library = makeCaptureLibrary(fgSettings().deviceName);
    // Returns 0 and holds no library when the factory gives none or the version is below 0x300;
    // otherwise returns the device count.
    if (!s.library || s.library->version() < 0x300) {
        s.library.reset();
        return 0;
    }
    return s.library->countCaptureDevices();
}

int fginit() {
    FgState& s = fgState();
    // An open device is closed first, so its controls are restored before reopening.
    if (s.device >= 0) fgterm();
    s.initialised = false;
    s.grabbing = false;
    logPrintf("fginit escapi...");
    BrightnessController& brightness = brightnessController();
    brightness.loadSettings();
    focusController().loadSettings();
    focusController().reset();
    // fgLoadSettings must come before setFrameRate, which uses the fps it reads.
    fgLoadSettings();
    FgSettings& settings = fgSettings();
    brightness.setFrameRate(settings.fps);
    s.device = -1;

    s.deviceCount = fgLoadLibrary();
    // With no device the library is dropped, device stays -1 and fginit returns 0.
    if (s.deviceCount < 1) {
        logPrintf("no cameras found\n");
        s.library.reset();
        return 0;
    }
    std::vector<std::string> names;
    for (int i = 0; i < s.deviceCount; ++i) {
        std::string name = s.library->captureDeviceName(i);
        // An empty name is shown as "no-camera" in the log and in the list that is matched
        // against.
        if (name.empty()) name = "no-camera";
        logPrintf("%i=[%s]\n", i, name.c_str());
        names.push_back(name);
    }
    bool found = false;
    // deviceCount is at least 1 here, so chosen is never -1.
    const int chosen = fgChooseDevice(names, settings.deviceName, found);
    if (!found) {
        logPrintf("miravel not found\n");
        logPrintf("using %i=[%s]\n", chosen, names[size_t(chosen)].c_str());
    }
    // Read again from the library, so this holds the device's own name even when the list showed
    // "no-camera". settings.deviceName keeps the name that was asked for.
    s.deviceName = s.library->captureDeviceName(chosen);
    // The grab size is fixed whatever was stored. The buffer holds one zeroed 32-bit word per
    // pixel, and its data pointer is what the library writes into.
    settings.grabWidth = FgFrameWidth;
    settings.grabHeight = FgFrameHeight;
    s.captureBuffer.assign(size_t(FgFrameWidth) * FgFrameHeight, 0u);
    s.captureParams = {s.captureBuffer.data(), FgFrameWidth, FgFrameHeight};
    // On failure the library and buffer are released and device stays -1.
    if (!s.library->initCapture(chosen, s.captureParams)) {
        logPrintf("initCapture %i failed\n", chosen);
        s.library.reset();
        s.captureBuffer = {};
        return 0;
    }
    s.device = chosen;
    if (s.library->synthetic())
        logPrintf("fginit: SYNTHETIC camera: its frames are made up and show no patient\n");
    // Passes on the callback kept in the state, which fgSetFrameReady may have set before any
    // device was open.
    s.library->setFrameReady(s.frameReady);

    // Records each control's value and auto flag (0 for both when absent) in table order, then
    // sets the setHalf ones to 0.5 in manual mode. fgterm later restores them in reverse order.
    for (size_t i = 0; i < std::size(Saved); ++i) {
        const int p = Saved[i].property;
        const bool present = s.library->hasCaptureProperty(s.device, p);
        s.saved[i] = {present ? s.library->getCapturePropertyValue(s.device, p) : 0.0f,
                      present ? s.library->getCapturePropertyAuto(s.device, p) : 0, present};
        logPrintf((std::string(Saved[i].word) + "=%f %i\n").c_str(), double(s.saved[i].value),
                  s.saved[i].autoFlag);
        if (!present) logPrintf("%s: the camera has no such control\n", Saved[i].word);
        if (Saved[i].setHalf) s.library->setCaptureProperty(s.device, p, 0.5f, 0);
    }

    s.recImage.reset();
    s.recMovie = nullptr;
    s.recording = s.movieFull = false;
    s.recRect = {};
    s.skipFrames = s.skipCountdown = 0;

    // Gain and black level are applied only after the controls are recorded, so the recorded
    // values are the camera's own.
    fgSetGain(settings.gain);
    fgSetBlackLevel(settings.blackLevel);
    logPrintf("colour=%i\n", settings.grabColour);
    s.grabImage = std::make_unique<CZRimage>(FgFrameWidth, FgFrameHeight, 0, FieldMode::Frame,
                                             settings.grabColour ? ColourSet::Colour : ColourSet::Grey);
    // Copies the letter and its terminating null.
    std::copy_n("G", 2, s.grabImage->name);
    s.viewImage = std::make_unique<CZRchildimage>();
    // viewImage shares grabImage's pixels; fgterm releases viewImage before grabImage.
    s.viewImage->usedataof(s.grabImage.get());
    std::copy_n("g", 2, s.viewImage->name);
    s.zoomX = settings.zoomX;
    s.zoomY = settings.zoomY;

    // Set only here, so an fginit that failed part way leaves fgterm from saving settings.
    s.initialised = true;
    fgInstallMovieAcquisition(true);
    // currentFlash is kept across a reopen and is applied again here.
    brightness.setFlash(s.currentFlash);
    logPrintf("fginit ok\n");
    return 1;
}

// Can be called when nothing is open, since each device step checks for a library and a device.
// Settings are saved only when fginit had succeeded, and the function always returns 1.
int fgterm() {
    FgState& s = fgState();
    logPrintf("fgterm...");
    fgstop();
    // Only controls that were present are restored, each with its recorded value and auto flag.
    if (s.library && s.device >= 0)
        for (size_t i = std::size(Saved); i-- > 0;)
            if (s.saved[i].present)
                s.library->setCaptureProperty(s.device, Saved[i].property, s.saved[i].value,
                                              s.saved[i].autoFlag);
    s.recording = false;
    s.recMovie = nullptr;
    fgFreebufs();
    s.viewImage.reset();
    s.grabImage.reset();
    if (s.library && s.device >= 0) {
        s.library->deinitCapture(s.device);
        s.device = -1;
    }
    s.library.reset();
    s.captureBuffer = {};
    s.captureParams = {};
    fgInstallMovieAcquisition(false);
    if (s.initialised) {
        fgSaveSettings();
        brightnessController().saveSettings();
        focusController().saveSettings();
    }
    s.initialised = false;
    logPrintf("fgterm ok\n");
    return 1;
}

int fggrab() {
    FgState& s = fgState();
    // Ignored while already grabbing or while no device is open.
    if (s.grabbing || s.device < 0) return 1;
    logPrintf("fggrab..");
    s.library->doCapture(s.device);
    FgSettings& settings = fgSettings();
    settings.grabWidth = FgFrameWidth;
    settings.grabHeight = FgFrameHeight;
    s.frameCounter = 0;
    s.skipCountdown = 0;
    s.framesGrabbed = 0;
    // Remembers the library's missed count, so fgMissedFrames counts only from this grab.
    s.missedAtGrab = s.library->missedFrames(s.device);
    s.grabbing = true;
    brightnessController().setFrameRate(settings.fps);
    fgSetBlackLevel(settings.blackLevel);
    // Forced, so the exposure is written even if the flash duration has not changed.
    fgSetFlash(settings.flashDuration, true);
    logPrintf("done\n");
    return 1;
}

int fgstop() {
    // Only clears the flag. A frame already requested may still complete, and fgcheck ignores it
    // while not grabbing.
    fgState().grabbing = false;
    return 1;
}

bool fgIsGrabbing() {
    return fgState().grabbing;
}

bool fgIsRecording() {
    return fgState().recording;
}

int fgcheck() {
    FgState& s = fgState();
    if (!s.grabbing || s.device < 0 || !s.grabImage || !s.library->isCaptureDone(s.device))
        return FgCheck::NoFrame;
    // Steps by two per frame, so frame numbers run 2, 4, 6 and so on.
    s.frameCounter += 2;
    // Convert before the next request: the library writes the next frame into
    // the same buffer as soon as it is asked for one.
    s.grabImage->frameNumber = int(s.frameCounter);
    copyrgb32(s.captureBuffer.data(), FgFrameWidth, *s.grabImage);
    ++s.framesGrabbed;
    s.library->doCapture(s.device);
    // Recording and the brightness controller read grabImage, not the capture buffer, so they can
    // run after the next request.
    fgRecordFrame();
    BrightnessController& brightness = brightnessController();
    brightness.processFrame(*s.grabImage);
    // Not forced, so a flash equal to the current one writes nothing to the camera.
    if (brightness.on) fgSetFlash(brightness.flash, false);
    return FgCheck::NewFrame;
}

bool fgGrabStalled(std::string& message) {
    FgState& s = fgState();
    // Reports a stall only while grabbing with an open device and library.
    if (!s.grabbing || s.device < 0 || !s.library) return false;
    if (!s.library->grabStalled(s.device, message)) return false;
    logPrintf("grab stalled: %s\n", message.c_str());
    return true;
}

int fgwait(int milliseconds) {
    FgState& s = fgState();
    if (!s.grabbing || s.device < 0) return FgCheck::NoFrame;
    // The result of the wait is not used. fgcheck decides whether a frame arrived, so a timeout
    // gives NoFrame.
    s.library->waitCaptureDone(s.device, milliseconds);
    return fgcheck();
}

int fggetimage(CZRimage* dest) {
    logPrintf("fggetimage:");
    if (!dest) {
        logPrintf("NULL image\n");
        return 0;
    }
    // The size product is taken in 64 bits, so large sizes do not overflow before the zero test.
    if (int64_t(dest->width) * dest->height == 0) {
        logPrintf("zero image\n");
        return 0;
    }
    return fgShowFrame(dest);
}

int fgShowFrame(CZRimage* dest) {
    const FgState& s = fgState();
    if (!dest || int64_t(dest->width) * dest->height == 0 || !s.grabImage) return 0;
    // Fails (0) when the destination cannot take the grab image's colour set.
    if (!dest->setColourSet(s.grabImage->colourSet)) return 0;
    dest->copyPixels(*s.grabImage);
    dest->frameNumber = s.grabImage->frameNumber;
    return 1;
}

int fgSetFlash(int us, bool force) {
    FgState& s = fgState();
    // Without a device the duration is returned and nothing is stored.
    if (s.device < 0) return us;
    // An unchanged duration is skipped unless forced.
    if (us == s.currentFlash && !force) return us;
    FgSettings& settings = fgSettings();
    s.currentFlash = us;
    settings.flashDuration = us;
    // The exposure is written only when noStrobe is set and the duration is positive; otherwise
    // the duration is just stored.
    if (settings.noStrobe && us > 0) {
        // 2500 us is exposure 0.0 and 5000 us 1.0; outside that the property's own range holds.
        const float value = std::clamp(float((us - 2500) * 0.0004), 0.0f, 1.0f);
        const float back = setAndReadBack(CaptureProperty::Exposure, value);
        settings.exposure = int((double(back) + 1.0) * 2500);
    }
    return us;
}

int fgSetBlackLevel(int v) {
    FgState& s = fgState();
    FgSettings& settings = fgSettings();
    if (s.device < 0) return settings.blackLevel;
    // v is in thousandths. Example: 500 sets 0.5, and a read-back of 0.5 stores 500. Without a
    // device the stored value is returned unchanged.
    settings.blackLevel = int(double(setAndReadBack(CaptureProperty::Brightness, float(v * 0.001))) * 1000);
    return settings.blackLevel;
}

int fgSetWhiteLevel(int v) {
    FgState& s = fgState();
    FgSettings& settings = fgSettings();
    if (s.device < 0) return settings.whiteLevel;
    settings.whiteLevel = int(double(setAndReadBack(CaptureProperty::Contrast, float(v * 0.001))) * 1000);
    return settings.whiteLevel;
}

int fgSetGain(int index) {
    FgSettings& settings = fgSettings();
    // Only indices 0 and 1 are taken; any other index leaves the setting alone. The camera is
    // never touched here.
    if (index == 0 || index == 1) {
        settings.gain = index;
        settings.gainBoost = index == 1;
    }
    return settings.gain;
}

int fgSetCameraType(int type) {
    FgSettings& s = fgSettings();
    // Type 12 means a colour grab; any other type becomes 11 with a grey grab.
    s.cameraType = type == 12 ? 12 : 11;
    s.grabColour = type == 12 ? 1 : 0;
    // Reopening reads the settings again: the new type must be stored first.
    settings().setInt(Section, "CameraType", s.cameraType);
    settings().setInt(Section, "grabcolour", s.grabColour);
    // Reopening applies the new colour set to the grab image.
    fgterm();
    return fginit();
}

void fgSetColourLevels(int red, int green, int blue) {
    FgSettings& s = fgSettings();
    s.redLevel = red;
    s.greenLevel = green;
    s.blueLevel = blue;
}
int fgRedLevel() {
    return fgSettings().redLevel;
}
int fgGreenLevel() {
    return fgSettings().greenLevel;
}
int fgBlueLevel() {
    return fgSettings().blueLevel;
}

int fgDevice() {
    return fgState().device;
}
const std::string& fgDeviceName() {
    return fgState().deviceName;
}
bool fgIsSynthetic() {
    const FgState& s = fgState();
    return s.library && s.library->synthetic();
}
CaptureLibrary* fgLibrary() {
    return fgState().library.get();
}
CZRimage* fgGrabImage() {
    return fgState().grabImage.get();
}
int fgCurrentFlash() {
    return fgState().currentFlash;
}
int fgFramesGrabbed() {
    return fgState().framesGrabbed;
}
unsigned fgFrameCounter() {
    return fgState().frameCounter;
}
int fgMissedFrames() {
    const FgState& s = fgState();
    // Counts only frames missed since the last fggrab; 0 when no device is open.
    return s.library && s.device >= 0 ? s.library->missedFrames(s.device) - s.missedAtGrab : 0;
}
void fgSetFrameReady(std::function<void()> notify) {
    FgState& s = fgState();
    // Kept in the state so that fginit can hand it to a library opened later.
    s.frameReady = std::move(notify);
    if (s.library) s.library->setFrameReady(s.frameReady);
}
std::string fgCapturedBy() {
    return fgIsSynthetic() ? "Miravel (SYNTHETIC camera)" : "Miravel";
}
