// The main frame's camera commands: the live video window, Start/Stop, F4,
// the recording (F12, the trigger) and its settings, and the freeze-and-save
// request of other programs. The live view and the recorder do the work.
#include "app/CBasicApp.h"
#include "app/CBasicMainFrame.h"
#include "app/DocTemplates.h"
#include "app/RecordBar.h"
#include "core/acquisition/AcquisitionCommands.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/Recording.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "gui/acquisition/AcquisitionDialogs.h"
#include "gui/acquisition/CDynaRecView.h"
#include "gui/acquisition/ZBasicfgView.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <ctime>

namespace {
// The live document's information text, without taking the frame into the
// document as the first text of a freeze would.
std::string cameraInformation(ZBasicfgView* live) {
    // Without a live view there is nothing to describe, so the text is empty.
    if (!live) return {};
    ZBasicfgDoc& doc = live->liveDocument();
    // captureTime is set to 1 only for the informationText call and put back afterwards, so the
    // live document is left as it was.
    const int32_t keep = doc.captureTime;
    doc.captureTime = 1;
    std::string text = doc.informationText(std::time(nullptr));
    doc.captureTime = keep;
    return text;
}
} // namespace

namespace {
// Searches the MDI area's sub-windows for the one holding the view; null when none holds it.
QMdiSubWindow* windowOf(QMdiArea* area, QWidget* view) {
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() == view) return sub;
    return nullptr;
}
} // namespace

// The recorder's window beside the live picture, not hidden behind it.
void CBasicMainFrame::placeBesideLiveVideo(QWidget* view) {
    QMdiSubWindow* sub = windowOf(mdiArea(), view);
    QMdiSubWindow* live = windowOf(mdiArea(), liveView_);
    // Both windows must be found, otherwise nothing moves.
    if (!sub || !live) return;
    const QRect area = mdiArea()->viewport()->rect();
    // The recorder goes just right of the live window, pulled left as far as needed to stay inside
    // the viewport but never past its left edge. With a 1600-pixel viewport and the live window's
    // right edge at 799, a 700-wide recorder lands at min(800, 900) = 800, a 1000-wide one at
    // min(800, 600) = 600, and one wider than the viewport at 0. Its top matches the live
    // window's.
    const int x = std::min(live->geometry().right() + 1, std::max(0, area.width() - sub->width()));
    sub->move(x, live->y());
}

void CBasicMainFrame::registerAcquisitionHandlers() {
    using namespace AcqCmd;
    // fgMode is handed to every command here except Stop; a second predicate goes only to
    // StartPauseCamera and RecordSequence.
    auto fgMode = [this] { return app_.shell().fgMode != 0; };
    auto running = [this] { return liveView_ && liveView_->isLive(); };
    on(
        LiveVideo, [this] { showLiveVideo(true); }, fgMode);
    // Start goes through StartCamera, so both take the same path.
    on(
        Start, [this] { runCommand(StartCamera); }, fgMode);
    on(
        StartCamera,
        [this] {
            // A live view that is already running is not run a second time.
            if (ZBasicfgView* live = showLiveVideo(false); live && !live->isLive()) live->run();
        },
        fgMode);
    on(
        StartPauseCamera,
        [this, running] {
            // A toggle: a running camera is stopped, otherwise Start is issued, which reaches
            // StartCamera.
            if (running())
                stopCamera();
            else
                runCommand(Start);
        },
        fgMode, running);
    on(Stop, [this] { stopCamera(); });
    on(
        RecordSequence, [this] { recordSequence(); }, fgMode, [this] { return isRecording(); });
    on(
        SaveImage,
        [this] {
            // The record bar's controls are written into the shell settings before the freeze, and
            // the empty path is passed on to freezeAndSave.
            storeRecordBar();
            freezeSaveRequested({});
        },
        fgMode);
    // Both triggers share one handler, and the shell's triggerMovie flag picks a recording or a
    // single saved image.
    for (int id : {Trigger, ImageSequenceTrigger})
        on(
            id,
            [this] {
                storeRecordBar();
                runCommand(app_.shell().triggerMovie ? RecordSequence : SaveImage);
            },
            fgMode);
    on(
        ImageSequence, [this] { imageSequence(); }, fgMode);
}

void CBasicMainFrame::storeRecordBar() {
    if (recordBar_) recordBar_->fromControls(app_.shell());
}

ZBasicfgView* CBasicMainFrame::liveView() const {
    return liveView_.data();
}

ZRcytoView* CBasicMainFrame::recorderView() const {
    return recorderView_.data();
}

ZBasicfgView* CBasicMainFrame::showLiveVideo(bool run) {
    // The view is created only when liveView_ is empty, so run takes effect only then; an existing
    // view is just brought forward.
    if (!liveView_) {
        DocTemplate* tmpl = app_.templates().find("ZBasicfgDoc");
        if (!tmpl || !tmpl->registered) return nullptr;
        auto* live = qobject_cast<ZBasicfgView*>(newDocument(*tmpl));
        if (!live) return nullptr;
        liveView_ = live;
        connect(live, &ZBasicfgView::stopped, this, [this] { stopRecording(); });
        // A full movie that does not loop ends the recording and stops the camera.
        connect(
            live, &ZBasicfgView::recordingFull, this,
            [this] {
                stopRecording();
                runCommand(AcqCmd::Stop);
            },
            Qt::QueuedConnection);
        if (run) live->run();
    }
    // New and existing windows alike are shown in normal state and made active.
    if (QMdiSubWindow* sub = windowOf(mdiArea(), liveView_)) {
        sub->showNormal();
        mdiArea()->setActiveSubWindow(sub);
    }
    return liveView_;
}

ZRcytoView* CBasicMainFrame::recorderWindow(bool forRecording) {
    // A recorder window holding frames is left as its own video window when a new recording
    // starts, and a fresh recorder is created; imageSequence passes false and keeps the current
    // one.
    if (recorderView_ && forRecording && recorderView_->recorder().hasFrames()) {
        // The finished recording stays as a video window of its own.
        recorderView_->recorder().SetTitle(recorderView_->windowTitle().toStdString());
        recorderView_ = nullptr;
    }
    if (!recorderView_) {
        DocTemplate* tmpl = app_.templates().find("ZRcytoDoc");
        if (!tmpl) return nullptr;
        recorderView_ = qobject_cast<ZRcytoView*>(newDocument(*tmpl));
        placeBesideLiveVideo(recorderView_);
    }
    return recorderView_;
}

bool CBasicMainFrame::isRecording() const {
    return recorderView_ && recorderView_->recorder().recording;
}

void CBasicMainFrame::recordSequence() {
    // Issuing the command while recording stops the recording, so it works as a toggle.
    if (isRecording()) {
        stopRecording();
        return;
    }
    ZBasicfgView* live = showLiveVideo(false);
    if (!live) return;
    if (!live->isLive()) live->run();
    // The live view's width and height are saved under "fgdoc" before the recording starts.
    settings().setInt("fgdoc", "wright", live->width());
    settings().setInt("fgdoc", "wbottom", live->height());
    storeRecordBar();
    ZRcytoView* recorder = recorderWindow(true);
    if (!recorder) return;
    // The title is set before startRecording and read again after it, so the window shows any
    // title the start gives the recording.
    recorder->setWindowTitle(QString::fromStdString(recorder->recorder().GetTitle()));
    recorder->recorder().startRecording(&live->liveDocument(), std::time(nullptr));
    recorder->setWindowTitle(QString::fromStdString(recorder->recorder().GetTitle()));
    showLiveVideo(false); // the picture being recorded in front
}

void CBasicMainFrame::stopRecording() {
    // Without a recording in progress this does nothing, so calls after the first, from the
    // stopped signal, a full movie or Stop, are harmless.
    if (!isRecording()) return;
    CDynaRecDoc& recorder = recorderView_->recorder();
    recorder.stopRecording(cameraInformation(liveView_));
    recorderView_->setWindowTitle(QString::fromStdString(recorder.GetTitle()));
    // The recording opens as a video window.
    if (QMdiSubWindow* sub = windowOf(mdiArea(), recorderView_)) {
        sub->showNormal();
        mdiArea()->setActiveSubWindow(sub);
    }
    // A recorder with no movie logs 0 frames.
    logPrintf("recording stopped: %i frames\n", recorder.movie ? recorder.movie->count : 0);
}

void CBasicMainFrame::stopCamera() {
    // With no running camera, only a recording, if any, is stopped.
    if (liveView_ && liveView_->isLive())
        liveView_->stop(); // stops a recording from it too
    else
        stopRecording();
}

bool CBasicMainFrame::freezeSaveRequested(const std::string& path) {
    // Fails with a log line and a status message when no live window exists, and freezeAndSave is
    // never reached.
    if (!liveView_) {
        logPrintf("freeze and save %s: no live video window\n", path.c_str());
        showStatus("Save Image: no live video window");
        return false;
    }
    return liveView_->freezeAndSave(path);
}

void CBasicMainFrame::imageSequence() {
    ZBasicfgView* live = showLiveVideo(false);
    if (!live) return;
    ZRcytoView* recorder = recorderWindow(false);
    if (!recorder) return;
    // An image sequence cannot be set up while the recorder is recording.
    if (recorder->recorder().recording) {
        showStatus("Image sequence: stop the recording first");
        return;
    }
    const ZBasicfgDoc& doc = live->liveDocument();
    const CZRimage* grab = fgGrabImage();
    // The region of interest is fitted to the grabbed image's size, or to FgFrameWidth by
    // FgFrameHeight when nothing has been grabbed.
    const ImageRect rect =
        recordRectangle({doc.roi.left, doc.roi.top, doc.roi.right, doc.roi.bottom},
                        grab ? grab->width : FgFrameWidth, grab ? grab->height : FgFrameHeight);
    CDynaRecDoc& rec = recorder->recorder();
    const auto values =
        askImageSequence(this, rec.sequenceSettings(), rect, int(rec.fps), fgSettings().grabColour ? 3 : 1);
    // A cancelled dialog or refused settings leave the shell settings and the record bar
    // untouched.
    if (!values || !rec.applySequenceSettings(*values)) return;
    app_.shell().direct2disc = values->direct2disc ? 1 : 0;
    app_.shell().baseName = values->baseName;
    refreshRecordBar();
}
