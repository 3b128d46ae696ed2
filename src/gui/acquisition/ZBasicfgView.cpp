/*
 * Runs the live camera view. create opens the frame grabber and a live document; the constructor
 * routes the capture thread's frame-ready callback onto the GUI thread, and the destructor unhooks
 * it, stops live mode and closes the grabber. run starts capture with a 500 ms rate timer and,
 * when enabled, the grab-check timer; stop stores the window size and zoom, freezes the picture
 * and stops all three timers. Each delivered frame is converted by fgcheck, drawn and counted, and
 * the rate timer turns that count into the fps and elapsed-time panes. Single saves and
 * timed-series saves both end in afterSave.
 */
#include "gui/acquisition/ZBasicfgView.h"

#include "core/acquisition/BrightnessController.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/analysis/view/ImageTools.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"
#include "gui/acquisition/LiveToolWindows.h"
#include "gui/shell/LocalRequests.h"
#include "gui/shell/WindowHost.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <ctime>

namespace {
constexpr const char* Section = "fgdoc";
} // namespace

ZBasicfgView* ZBasicfgView::create(QWidget* parent) {
    // Only a return of exactly 1 counts as an open camera; anything else logs and makes neither
    // document nor view.
    if (fginit() != 1) {
        logPrintf("nofg\n");
        return nullptr;
    }
    auto doc = std::make_unique<ZBasicfgDoc>();
    doc->OnNewDocument();
    return new ZBasicfgView(std::move(doc), parent);
}

ZBasicfgView::ZBasicfgView(std::unique_ptr<ZBasicfgDoc> doc, QWidget* parent)
    : ZBasicView(std::unique_ptr<ZBasicDoc>(doc.get()), parent), live_(doc.release()) {
    setObjectName("ZBasicfgView");
    // The capture thread asks for fgcheck on this thread; a view already gone is skipped.
    QPointer<ZBasicfgView> self(this);
    fgSetFrameReady([self] {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self) self->onFrameReady();
            },
            Qt::QueuedConnection);
    });
    // Every 500 ms onRateTimer recomputes the fps and elapsed-time panes.
    rateTimer_.setInterval(500);
    connect(&rateTimer_, &QTimer::timeout, this, &ZBasicfgView::onRateTimer);
    connect(&seriesTimer_, &QTimer::timeout, this, &ZBasicfgView::onSeriesTimer);
    connect(&grabCheckTimer_, &QTimer::timeout, this, &ZBasicfgView::checkGrab);
    videoControls_ = new VideoControlsWindow(this);
    brightness_ = new BrightnessWindow(this);
    autoBrightness_ = new AutoBrightnessWindow(this);
    // The two windows reopen if their show flag was 1 when last toggled; the automatic brightness
    // window is not shown here.
    if (settings().getInt("fgip", "show", 0)) videoControls_->show();
    if (settings().getInt("fgip1", "show", 0)) brightness_->show();
}

ZBasicfgView::~ZBasicfgView() {
    // Clearing the callback first stops new frame-ready posts before live mode ends and the
    // grabber closes.
    fgSetFrameReady({});
    if (live_->live) stop();
    live_->OnCloseDocument();
    fgterm();
}

void ZBasicfgView::run() {
    // Resetting lastTime_ to -1 makes the first rate tick record only a baseline, with no fps
    // shown.
    framesDrawn_ = 0;
    lastTime_ = -1;
    lastFrames_ = 0;
    setZoom(ZBasicfgDoc::storedZoom());
    // If the document fails to go live, no timer starts and the title is not redrawn.
    if (!live_->run()) return;
    clock_.start();
    rateTimer_.start();
    if (ZBasicfgDoc::grabCheckOn()) grabCheckTimer_.start(ZBasicfgDoc::grabCheckMilliseconds());
    showTitle();
}

void ZBasicfgView::checkGrab() {
    // A tick arriving while a check is still in progress returns at once.
    if (checkingGrab_) return;
    checkingGrab_ = true;
    // Off stops the timer for the rest of this live run; the next run starts it again.
    if (live_->checkGrab() == ZBasicfgDoc::GrabCheck::Off) grabCheckTimer_.stop();
    checkingGrab_ = false;
}

void ZBasicfgView::showTitle() {
    // Made-up frames say so in the window's title too: the mark in the picture may be scrolled away.
    setWindowTitle(QString::fromStdString(live_->GetTitle()) +
                   (fgIsSynthetic() ? " - SYNTHETIC camera" : ""));
}

void ZBasicfgView::OnUpdate(DocumentView* sender, long hint, void* hintObject) {
    ZBasicView::OnUpdate(sender, hint, hintObject);
    // Appended after the base handler, so the mark sits on the title the base leaves.
    if (fgIsSynthetic()) setWindowTitle(windowTitle() + " - SYNTHETIC camera");
}

void ZBasicfgView::stop() {
    const SettingsStore& s = settings();
    // The size is stored before freezing so sizeHint can reopen the window at it.
    s.setInt(Section, "wright", width());
    s.setInt(Section, "wbottom", height());
    ZBasicfgDoc::storeZoom(zoom());
    live_->freeze();
    rateTimer_.stop();
    seriesTimer_.stop();
    grabCheckTimer_.stop();
    live_->stopSeries();
    writeWindowSettings();
    showTitle();
    emit stopped();
}

void ZBasicfgView::writeWindowSettings() {
    // A destroyed window leaves its QPointer null, and qobject_cast of null is null, so that
    // window is skipped.
    for (QWidget* w : {static_cast<QWidget*>(videoControls_), static_cast<QWidget*>(brightness_),
                       static_cast<QWidget*>(autoBrightness_)})
        if (auto* tool = qobject_cast<LiveToolWindow*>(w)) tool->writePosition();
}

bool ZBasicfgView::freezeAndSave(const std::string& name) {
    const bool saved = live_->freezeAndSave(name, std::time(nullptr));
    if (saved) afterSave();
    // The series timer follows the document: started when a series runs and the timer is idle,
    // with a period of timerint seconds but at least one (timerint 0 gives 1000 ms), and stopped
    // when no series runs.
    if (live_->seriesRunning() && !seriesTimer_.isActive())
        seriesTimer_.start(std::max(1, live_->timerint) * 1000);
    else if (!live_->seriesRunning())
        seriesTimer_.stop();
    return saved;
}

void ZBasicfgView::onSeriesTimer() {
    // seriesTick's result only says whether the series goes on; a changed lastSavedPath is how a
    // save during the tick is detected.
    const std::string before = live_->lastSavedPath;
    if (!live_->seriesTick(std::time(nullptr))) seriesTimer_.stop();
    if (live_->lastSavedPath != before) afterSave();
}

void ZBasicfgView::afterSave() {
    const std::string path = live_->lastSavedPath;
    // An empty path means nothing has been saved, so there is neither question nor notice.
    if (path.empty()) return;
    if (live_->shouldOfferToOpen() &&
        live_->prompts().question(LiveText::OpenNewFile, false, UserPrompts::Answer::No) ==
            UserPrompts::Answer::Yes)
        if (ZBasicView* view = ZBasicView::open(path)) hostWindow(view, view->windowTitle());
    sendSavingNotice(QString::fromStdString(path));
}

void ZBasicfgView::followRoi() {
    // The record origin moves only while recording with the region or move-region tool.
    if (!fgIsRecording() || (currentTool() != Tool::Roi && currentTool() != Tool::MoveRoi)) return;
    if (!live_->hasRoi()) return;
    const ArchiveRect roi = live_->clippedRoi();
    fgSetRecOrigin(roi.left, roi.top);
}

void ZBasicfgView::mouseMoveEvent(QMouseEvent* event) {
    ZBasicView::mouseMoveEvent(event);
    followRoi();
}

void ZBasicfgView::mouseReleaseEvent(QMouseEvent* event) {
    ZBasicView::mouseReleaseEvent(event);
    followRoi();
}

QSize ZBasicfgView::sizeHint() const {
    // The window as it was last left, else the picture's own size.
    const int w = settings().getInt(Section, "wright", 0), h = settings().getInt(Section, "wbottom", 0);
    // Both stored sizes must exceed 100; for example 80 by 600 falls back to the base hint.
    return w > 100 && h > 100 ? QSize(w, h) : ZBasicView::sizeHint();
}

void ZBasicfgView::onFrameReady() {
    // fgcheck runs first whether or not the view is live; a NoFrame result ends here without
    // counting.
    if (fgcheck() == FgCheck::NoFrame) return;
    if (!live_->live) return;
    if (live_->image) fgShowFrame(live_->image.get());
    ++framesDrawn_;
    live_->UpdateAllViews(nullptr);
    // repaint draws at once rather than scheduling, so the frame is on screen before the next
    // queued frame is handled.
    viewport()->repaint();
    // A return of 0 from fgRecordDone is what raises recordingFull.
    if (fgRecordDone() == 0) emit recordingFull();
}

void ZBasicfgView::onRateTimer() {
    const double t = clock_.elapsed() / 1000.0;
    // Equal times are skipped to avoid dividing by zero; for example 12 frames over 0.5 s shows
    // fps=24.0.
    if (lastTime_ >= 0 && t != lastTime_) {
        fpsText_ = QString::asprintf("fps=%3.1f", (framesDrawn_ - lastFrames_) / (t - lastTime_));
        emit statusText(4, fpsText_);
        showStatusPane(4, fpsText_);
    }
    lastTime_ = t;
    lastFrames_ = framesDrawn_;
    const int seconds = int(t);
    // Minutes and seconds of live time; for example 125 s shows 02:05.
    elapsedText_ = QString::asprintf("%02i:%02i", seconds / 60, seconds % 60);
    emit statusText(8, elapsedText_);
    showStatusPane(8, elapsedText_);
}

void ZBasicfgView::paintEvent(QPaintEvent* event) {
    ZBasicView::paintEvent(event);
    QPainter p(viewport());
    if (fgIsRecording()) {
        QFont font = p.font();
        font.setBold(true);
        font.setPointSize(16);
        p.setFont(font);
        p.setPen(QColor(255, 0, 0));
        p.drawText(QRect(5, 5, 400, 40), Qt::AlignLeft | Qt::AlignTop, "RECORDING");
        // The default font is restored so the information overlay is not drawn bold and large.
        p.setFont(QFont());
    }
    if (showInfoOverlay) {
        const FgSettings& fs = fgSettings();
        p.setPen(QColor(0, 136, 0));
        // The delay field is printed as the constant 0.
        const QString text = QString::asprintf("fps %f\nFlash=%i delay=%i exp=%i gaini=%i", fs.fps,
                                               fgCurrentFlash(), 0, fs.exposure, fs.gain);
        p.drawText(QRect(5, viewport()->height() - 50, viewport()->width() - 10, 50),
                   Qt::AlignLeft | Qt::AlignTop, text);
    }
}
