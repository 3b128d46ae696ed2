// The live view's commands: run and stop, the settings dialogs (which only
// collect values; the document applies them), the tool windows, and the
// commands this camera cannot carry out.
#include "core/acquisition/AcquisitionCommands.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/analysis/ImageCommands.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/CommandMap.h"
#include "core/shell/Log.h"
#include "core/shell/ShellCommands.h"
#include "core/shell/UserPrompts.h"
#include "gui/acquisition/AcquisitionDialogs.h"
#include "gui/acquisition/LiveToolWindows.h"
#include "gui/acquisition/ZBasicfgView.h"

namespace {
// Flips visibility and stores the outcome as the section's show flag, which the view's constructor
// reads for two of the windows; a destroyed window makes the command report not done.
bool toggleWindow(QWidget* window, const char* section) {
    if (!window) return false;
    window->setVisible(!window->isVisible());
    settings().setInt(section, "show", window->isVisible() ? 1 : 0);
    return true;
}

// A destroyed window reads as not shown.
bool shown(const QWidget* window) {
    return window && window->isVisible();
}

// The focus commands and flickerless mode need hardware this camera lacks.
bool noEffect(int id) {
    // Returns true so the command counts as handled even though nothing happens.
    logPrintf("command %i: not supported by this camera\n", id);
    return true;
}

const CommandMap<ZBasicfgView>& liveCommands() {
    // Built once on first use by this lambda and shared by every live view.
    static const CommandMap<ZBasicfgView> map = [] {
        using namespace AcqCmd;
        CommandMap<ZBasicfgView> m;
        auto live = [](ZBasicfgView& v) { return v.isLive(); };
        m.on(
            StartLive,
            [](ZBasicfgView& v) {
                // StartLive toggles: a live view stops and a frozen one starts.
                if (v.isLive())
                    v.stop();
                else
                    v.run();
                return true;
            },
            {}, live);
        m.on(
            StopLive,
            [](ZBasicfgView& v) {
                v.stop();
                return true;
            },
            live);
        m.on(
            Run,
            [](ZBasicfgView& v) {
                v.run();
                // Run reports done only if the view actually went live.
                return v.isLive();
            },
            [](ZBasicfgView& v) { return !v.isLive(); });
        m.on(Timer, [](ZBasicfgView& v) {
            ZBasicfgDoc& d = v.liveDocument();
            // The dialog starts from the current count and interval; a cancel leaves the document
            // untouched and reports not done.
            const auto values = askTimer(&v, {d.timerN, d.timerint});
            if (values) d.setTimer(values->images, values->seconds);
            return values.has_value();
        });
        m.on(FrameSkip, [](ZBasicfgView& v) {
            const auto skip = askFrameSkip(&v, v.liveDocument().frameSkip);
            if (skip) v.liveDocument().frameSkip = *skip;
            return skip.has_value();
        });
        m.on(SelectCamera, [](ZBasicfgView& v) {
            const auto type = askCameraType(&v, fgSettings().cameraType);
            // A cancel is not done; a camera the document cannot select still counts as done,
            // after the NoCamera message.
            if (!type) return false;
            if (!v.liveDocument().selectCamera(*type)) v.liveDocument().prompts().message(LiveText::NoCamera);
            return true;
        });
        m.on(GrabSize, [](ZBasicfgView& v) {
            ZBasicfgDoc& d = v.liveDocument();
            const auto size = askGrabSize(&v, d.grabSize(), d.xScale, d.yScale, d.userUnits);
            if (size) d.setGrabSize(*size);
            return size.has_value();
        });
        m.on(VideoInput, [](ZBasicfgView& v) {
            // Only acceptance is checked here; setVideoInput is called with no argument.
            if (!askVideoInput(&v, fgSettings().inputChannel)) return false;
            v.liveDocument().setVideoInput();
            return true;
        });
        m.toggle(
            ShowAllErrors, [](ZBasicfgView& v) { v.liveDocument().toggleShowErrors(); },
            [](ZBasicfgView&) { return fgSettings().showErrors != 0; });
        m.toggle(
            HalfResolution, [](ZBasicfgView& v) { v.liveDocument().toggleHalfResolution(); },
            [](ZBasicfgView&) { return fgSettings().binning != 0; });
        m.on(PixelClock, [](ZBasicfgView& v) {
            // The dialog's starting value is the camera's minimum pixel clock, not the current
            // one.
            const auto clock = askPixelClock(&v, fgCapabilities(), fgCapabilities().pixelClockMin);
            if (!clock) return false;
            // Live mode is stopped around the change and restarted only if it was running, so a
            // frozen view stays frozen.
            const bool wasLive = v.isLive();
            if (wasLive) v.stop();
            v.liveDocument().setPixelClock(*clock);
            if (wasLive) v.run();
            return true;
        });
        // Two command ids share the video controls window and its "fgip" show flag.
        for (int id : {VideoInputControl, ImageCmd::BrightnessContrast})
            m.on(
                id, [](ZBasicfgView& v) { return toggleWindow(v.videoControls(), "fgip"); }, {},
                [](ZBasicfgView& v) { return shown(v.videoControls()); });
        m.on(
            BigBrightness, [](ZBasicfgView& v) { return toggleWindow(v.brightnessWindow(), "fgip1"); }, {},
            [](ZBasicfgView& v) { return shown(v.brightnessWindow()); });
        m.on(
            AutoBrightness,
            [](ZBasicfgView& v) { return toggleWindow(v.autoBrightnessWindow(), "flashcontroldlg"); }, {},
            [](ZBasicfgView& v) { return shown(v.autoBrightnessWindow()); });
        m.toggle(
            InfoOverlay,
            [](ZBasicfgView& v) {
                v.showInfoOverlay = !v.showInfoOverlay;
                // update schedules a repaint so the overlay appears or disappears.
                v.viewport()->update();
            },
            [](ZBasicfgView& v) { return v.showInfoOverlay; });
        m.on(
            ShellCmd::Average, [](ZBasicfgView& v) { return !v.liveDocument().averageOfSelection().empty(); },
            [](ZBasicfgView& v) { return v.liveDocument().image != nullptr; });
        // Each id is captured by value so the log names the command that was chosen.
        for (int id : {FocusPlus, FocusMinus, SetFocus, FocusRamp, AutoFocus, Flickerless})
            m.on(
                id, [id](ZBasicfgView&) { return noEffect(id); }, {}, [](ZBasicfgView&) { return false; });
        // A live picture has nothing to duplicate, print or import into.
        for (int id :
             {ImageCmd::Duplicate, ShellCmd::FilePrint, ShellCmd::FilePrintPreview, ImageCmd::ImportImage})
            m.on(
                id, [](ZBasicfgView&) { return false; }, [](ZBasicfgView&) { return false; });
        return m;
    }();
    return map;
}
} // namespace

bool ZBasicfgView::commandState(int id, bool& enabled, bool& checked) {
    // The live map answers first; any id it does not know falls through to the image view.
    return liveCommands().state(*this, id, enabled, checked) ||
           ZBasicView::commandState(id, enabled, checked);
}

bool ZBasicfgView::onCommand(int id) {
    // After any command in the live map the title and picture are refreshed, whether or not it
    // reported done.
    if (liveCommands().handles(id)) {
        const bool done = liveCommands().run(*this, id);
        showTitle();
        viewport()->update();
        return done;
    }
    const bool done = ZBasicView::onCommand(id);
    // The zoom is stored only after the base handled a zoom command, so the next run starts at it.
    if (done && (id == ImageCmd::ZoomIn || id == ImageCmd::ZoomOut)) ZBasicfgDoc::storeZoom(zoom());
    // After a file save the same after-save steps run as for a freeze-and-save, then the title is
    // redrawn.
    if (done && (id == ShellCmd::FileSave || id == ShellCmd::FileSaveAs)) {
        afterSave();
        showTitle();
    }
    return done;
}
