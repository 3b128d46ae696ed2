// The live document's settings commands: what the live view's dialogs decide,
// applied to the document, the camera layer and the settings file.
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/ZBasicfgDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/ShellCommands.h"
#include "core/shell/UserPrompts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {
// Two settings sections: Section holds the document's own keys (timer, grab check, zoom), while
// Camera holds the camera layer's keys for grab size, input channel, error display and binning.
constexpr const char* Section = "fgdoc";
constexpr const char* Camera = "miravel";
} // namespace

// lastSavedPath is cleared first, so a failed save leaves it empty rather than naming an earlier
// file.
bool ZBasicfgDoc::saveCommand(bool askForName) {
    lastSavedPath.clear();
    // Live means both the live flag and a running grab; only then is the current frame taken into
    // the image with its information before the write.
    const bool wasLive = live && fgIsGrabbing();
    if (wasLive) appendInformation(std::time(nullptr));
    if (!label.empty()) resultText = label;
    const bool saved = DoSave(askForName);
    if (saved) lastSavedPath = GetPathName();
    // The open-the-file question is offered only after a successful save that is not marked quiet.
    offerToOpen_ = saved && !quietSave;
    // After saving a live frame, the capture time and label are dropped and the title returns to
    // the live one, so the document reads as live again.
    if (wasLive) {
        captureTime = 0;
        label.clear();
        SetTitle(LiveText::Live);
    }
    return saved;
}

// Save and Save As both go through saveCommand, and only Save As asks for a name; every other
// command goes to the base document.
bool ZBasicfgDoc::OnCommand(int commandId) {
    if (commandId == ShellCmd::FileSave || commandId == ShellCmd::FileSaveAs)
        return saveCommand(commandId == ShellCmd::FileSaveAs);
    return ZBasicDoc::OnCommand(commandId);
}

bool ZBasicfgDoc::commandState(int commandId, bool& enabled, bool& checked) {
    if (commandId == ShellCmd::FileSave || commandId == ShellCmd::FileSaveAs) {
        // Saving is enabled whenever an image exists, whether live or frozen.
        enabled = image != nullptr;
        checked = false;
        return true;
    }
    return ZBasicDoc::commandState(commandId, enabled, checked);
}

// Out-of-range values are raised, not rejected: setTimer(-3, 0) stores 0 images every 1 second.
void ZBasicfgDoc::setTimer(int images, int seconds) {
    timerN = std::max(images, 0);
    timerint = std::max(seconds, 1);
    settings().setInt(Section, "timerint", timerint);
    settings().setInt(Section, "timerN", timerN);
}

bool ZBasicfgDoc::selectCamera(int cameraType) {
    const bool wasLive = live && fgIsGrabbing();
    // The image is recreated whether or not the camera opened, and the grab restarts only when it
    // opened and was running before.
    const bool opened = fgSetCameraType(cameraType) == 1;
    recreateImage();
    if (opened && wasLive) run();
    UpdateAllViews(nullptr);
    return opened;
}

ZBasicfgDoc::GrabSize ZBasicfgDoc::grabSize() const {
    const FgSettings& fs = fgSettings();
    return {fs.userGrabWidth, fs.userGrabHeight, fs.grabFixedPixelSize != 0, fs.grabFullSize != 0};
}

void ZBasicfgDoc::setGrabSize(const GrabSize& size) {
    FgSettings& fs = fgSettings();
    // Each size is clamped to 1 up to the camera's frame size before it is stored, so a width of 0
    // becomes 1.
    fs.userGrabWidth = std::clamp(size.width, 1, FgFrameWidth);
    fs.userGrabHeight = std::clamp(size.height, 1, FgFrameHeight);
    fs.grabFixedPixelSize = size.fixedPixelSize ? 1 : 0;
    fs.grabFullSize = size.fullSize ? 1 : 0;
    settings().setInt(Camera, "usergrabwidth", fs.userGrabWidth);
    settings().setInt(Camera, "usergrabHeight", fs.userGrabHeight);
    settings().setInt(Camera, "grabfixedpixelsz", fs.grabFixedPixelSize);
    settings().setInt(Camera, "grabfullsize", fs.grabFullSize);
    recreateImage();
    UpdateAllViews(nullptr);
}

void ZBasicfgDoc::setVideoInput() {
    fgSettings().inputChannel = 1;
    settings().setInt(Camera, "InputChannel", 1);
}

void ZBasicfgDoc::toggleShowErrors() {
    FgSettings& fs = fgSettings();
    fs.showErrors = fs.showErrors ? 0 : 1;
    settings().setInt(Camera, "ShowErrors", fs.showErrors);
}

void ZBasicfgDoc::toggleHalfResolution() {
    FgSettings& fs = fgSettings();
    fs.binning = fs.binning ? 0 : 1;
    settings().setInt(Camera, "binning", fs.binning);
    // Only a camera that really bins changes the size of a pixel; scaling the
    // calibration for a camera that cannot would make every measurement wrong.
    const bool binning = fgCapabilities().binning && fs.binning != 0;
    if (binning == cameraBinning_) {
        // Without camera binning, the setting still flips and is stored, but the only other effect
        // is this log line.
        if (fs.binning && !fgCapabilities().binning)
            logPrintf("half resolution: the camera has no binning\n");
        return;
    }
    cameraBinning_ = binning;
    const double factor = binning ? 2.0 : 0.5;
    xScale *= factor;
    yScale *= factor;
    recreateImage();
    UpdateAllViews(nullptr);
}

void ZBasicfgDoc::setPixelClock(int mhz) {
    const FgCapabilities caps = fgCapabilities();
    // The requested clock is clamped into the camera's reported range.
    fgSetPixelClock(std::clamp(mhz, caps.pixelClockMin, caps.pixelClockMax));
    settings().setInt(Section, "dograbchk", 1);
}

bool ZBasicfgDoc::grabCheckOn() {
    // A missing key counts as on, and any stored value other than 1 counts as off.
    return settings().getInt(Section, "dograbchk", 1) == 1;
}

int ZBasicfgDoc::grabCheckMilliseconds() {
    // The check interval defaults to 5 s and is kept between 100 ms and one hour.
    return std::clamp(settings().getInt(Section, "grabchkmsecs", 5000), 100, 3600000);
}

ZBasicfgDoc::GrabCheck ZBasicfgDoc::checkGrab() {
    std::string message;
    // When not live, or when no stall is reported, nothing is asked.
    if (!live || !fgGrabStalled(message)) return GrabCheck::Running;
    const std::string question =
        message + "\n\nYes restarts the camera, No waits, Cancel stops these checks.";
    switch (prompts().question(question, true, UserPrompts::Answer::No)) {
    case UserPrompts::Answer::Yes:
        logPrintf("grab check: restarting the grab\n");
        fgstop();
        fggrab();
        return GrabCheck::Restarted;
    case UserPrompts::Answer::Cancel:
        settings().setInt(Section, "dograbchk", 0);
        return GrabCheck::Off;
    default:
        return GrabCheck::Left;
    }
}

namespace {
// The zoom of the ladder closest to `ratio` (by factor, not by difference).
ViewZoom nearestLadderZoom(double ratio) {
    ViewZoom z;
    // A ratio that is not positive, or is NaN or infinite, gives the default zoom, which is also
    // where the walk starts.
    if (!(ratio > 0) || !std::isfinite(ratio)) return z;
    // The distance is measured in log space, so a zoom twice too large and one half too small are
    // equally far; each walk stops at the first step that comes no closer.
    auto distance = [ratio](ViewZoom candidate) { return std::abs(std::log(candidate.ratio() / ratio)); };
    if (ratio > 1)
        while (z.canZoomIn() && distance(nextZoomIn(z)) < distance(z)) z = nextZoomIn(z);
    else
        while (z.canZoomOut() && distance(nextZoomOut(z)) < distance(z)) z = nextZoomOut(z);
    return z;
}
} // namespace

std::pair<int, int> ZBasicfgDoc::zoomKeys(ViewZoom zoom) {
    if (zoom.numerator < 1 || zoom.denominator < 1) return {1, 1};
    // The pair is reduced, so a zoom of 4/2 is stored as 2 and 1.
    const int divisor = std::gcd(zoom.numerator, zoom.denominator);
    return {zoom.numerator / divisor, zoom.denominator / divisor};
}

ViewZoom ZBasicfgDoc::zoomFromKeys(int zoomX, int zoomY) {
    // Equal keys go through before the sign check: 3,3 reads as the ladder zoom nearest 3, while
    // 0,0 or -2,-2 reads as the default.
    if (zoomX == zoomY) return nearestLadderZoom(zoomX); // 1:1, or an older whole factor
    if (zoomX < 1 || zoomY < 1) return {};
    return nearestLadderZoom(double(zoomX) / zoomY);
}

void ZBasicfgDoc::storeZoom(ViewZoom zoom) {
    const auto [x, y] = zoomKeys(zoom);
    settings().setInt(Section, "zoomx", x);
    settings().setInt(Section, "zoomy", y);
}

ViewZoom ZBasicfgDoc::storedZoom() {
    return zoomFromKeys(settings().getInt(Section, "zoomx", 1), settings().getInt(Section, "zoomy", 1));
}

std::string ZBasicfgDoc::averageText(const CZRimage& image, const ArchiveRect& region) {
    // The region is clamped to the image, so a region lying outside or inverted gives no pixels
    // and the message.
    const int left = std::clamp(region.left, 0, image.width),
              right = std::clamp(region.right, 0, image.width);
    const int top = std::clamp(region.top, 0, image.height),
              bottom = std::clamp(region.bottom, 0, image.height);
    const int64_t pixels = int64_t(right - left) * (bottom - top);
    if (pixels <= 0 || !image.data) return "There are no pixels in the selection.";
    const bool colour = image.colourSet == ColourSet::Colour;
    const int channels = colour ? 3 : 1;
    uint64_t sum[3] = {0, 0, 0};
    for (int y = top; y < bottom; ++y) {
        // A colour pixel takes three bytes, and the sums are reported with sum[2] as red and
        // sum[0] as blue.
        const uint8_t* row = image.row(y) + size_t(left) * channels;
        for (int x = 0; x < (right - left) * channels; x += channels)
            for (int c = 0; c < channels; ++c) sum[c] += row[x + c];
    }
    char text[256];
    // n is the prefix length, and the mean is appended after it. For example, a grey 10 x 5 region
    // at (2, 3) summing to 5000 reads "Average of 10 x 5 pixels at (2, 3): 100.00".
    const int n = std::snprintf(text, sizeof text, "Average of %i x %i pixels at (%i, %i): ", right - left,
                                bottom - top, left, top);
    if (colour)
        std::snprintf(text + n, sizeof text - size_t(n), "red %.2f, green %.2f, blue %.2f",
                      double(sum[2]) / double(pixels), double(sum[1]) / double(pixels),
                      double(sum[0]) / double(pixels));
    else
        std::snprintf(text + n, sizeof text - size_t(n), "%.2f", double(sum[0]) / double(pixels));
    return text;
}

std::string ZBasicfgDoc::averageOfSelection() {
    if (!image) return {};
    // While live, the current frame is read into the image first, so the mean is taken over the
    // frame shown now.
    if (live && fgIsGrabbing()) fggetimage(image.get());
    const std::string text = averageText(*image, workRegion());
    logPrintf("%s\n", text.c_str());
    prompts().message(text, UserPrompts::Icon::Information);
    UpdateAllViews(nullptr);
    return text;
}
