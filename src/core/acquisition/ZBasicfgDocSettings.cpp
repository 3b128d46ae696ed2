// The live document's settings commands: what the live view's dialogs decide,
// applied to the document, the camera layer and the settings file.
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/ZBasicfgDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/ShellCommands.h"

#include <algorithm>

namespace {
constexpr const char* Section = "fgdoc";
constexpr const char* Camera = "miravel";
} // namespace

bool ZBasicfgDoc::saveCommand(bool askForName) {
    lastSavedPath.clear();
    const bool wasLive = live && fgIsGrabbing();
    if (wasLive) appendInformation(std::time(nullptr));
    if (!label.empty()) resultText = label;
    const bool saved = DoSave(askForName);
    if (saved) lastSavedPath = GetPathName();
    offerToOpen_ = saved && !quietSave;
    if (wasLive) {
        captureTime = 0;
        label.clear();
        SetTitle(LiveText::Live);
    }
    return saved;
}

bool ZBasicfgDoc::OnCommand(int commandId) {
    if (commandId == ShellCmd::FileSave || commandId == ShellCmd::FileSaveAs)
        return saveCommand(commandId == ShellCmd::FileSaveAs);
    return ZBasicDoc::OnCommand(commandId);
}

bool ZBasicfgDoc::commandState(int commandId, bool& enabled, bool& checked) {
    if (commandId == ShellCmd::FileSave || commandId == ShellCmd::FileSaveAs) {
        enabled = image != nullptr;
        checked = false;
        return true;
    }
    return ZBasicDoc::commandState(commandId, enabled, checked);
}

void ZBasicfgDoc::setTimer(int images, int seconds) {
    timerN = std::max(images, 0);
    timerint = std::max(seconds, 1);
    settings().setInt(Section, "timerint", timerint);
    settings().setInt(Section, "timerN", timerN);
}

bool ZBasicfgDoc::selectCamera(int cameraType) {
    const bool wasLive = live && fgIsGrabbing();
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
    fgSetPixelClock(std::clamp(mhz, caps.pixelClockMin, caps.pixelClockMax));
    settings().setInt(Section, "dograbchk", 1);
}
