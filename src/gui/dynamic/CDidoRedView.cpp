/*
 * Implements the video window. It wraps a CDidoRedDoc in the still-image view and adds a frame
 * slider in a strip reserved under the viewport, timer-driven playback, three cached status panes
 * and the routing of the video commands. The document hands its long runs back to the view through
 * a run host, set in the constructor and cleared in the destructor. Each run is driven by a
 * RunProgress; while one is held in progress_, the slider and most commands are disabled.
 * commandState decides each command's enabled and checked state, and onCommand asks it again
 * before dispatching to playback, dialogs, movement correction, analysis, filters, flow or the
 * image view.
 */
#include "gui/dynamic/CDidoRedView.h"

#include "core/analysis/ImageCommands.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/dynamic/VideoCommands.h"
#include "core/shell/CommandTable.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ImageDialogs.h"
#include "gui/dynamic/FlyingSpotWindow.h"
#include "gui/dynamic/RunProgress.h"
#include "gui/shell/DialogButtons.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace {
// Height in pixels of the strip under the viewport. The viewport margin, the slider's geometry and
// sizeHint all use it.
constexpr int SliderHeight = 22;
// The filters the window asks for with the still image's dialogs; the others run from the document.
bool hasFilterDialog(FilterCommand c) {
    return c == FilterCommand::BrightnessContrast || c == FilterCommand::Threshold ||
           c == FilterCommand::Custom;
}
// The panes of the frame number, the field number and the time.
constexpr int ImagePane = 4, FieldPane = 5, TimePane = 8;

// Maps a status pane number to its index in paneText_: 4 gives 0, 5 gives 1, 8 gives 2, and any
// other pane gives -1.
int paneSlot(int pane) {
    return pane == ImagePane ? 0 : pane == FieldPane ? 1 : pane == TimePane ? 2 : -1;
}
} // namespace

// The document is released into the ZBasicDoc pointer the base view keeps. video_ points at that
// same object through document(), so it stays valid for the view's life.
CDidoRedView::CDidoRedView(std::unique_ptr<CDidoRedDoc> doc, QWidget* parent)
    : ZBasicView(std::unique_ptr<ZBasicDoc>(doc.release()), parent),
      video_(static_cast<CDidoRedDoc*>(&document())), playTimer_(new QTimer(this)),
      slider_(new QSlider(Qt::Horizontal, this)) {
    setObjectName("CDidoRedView");
    playTimer_->setObjectName("playTimer");
    connect(playTimer_, &QTimer::timeout, this, &CDidoRedView::tick);
    slider_->setObjectName("frameSlider");
    slider_->setFocusPolicy(Qt::NoFocus);
    // Only a value that differs from the current frame moves the video. placeSlider blocks signals
    // while it syncs the slider, so its own updates do not come back here.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (value != video_->currentFrame()) goToFrame(value);
    });
    // The document's long commands run here, with a progress window.
    video_->setRunHost([this](std::unique_ptr<MovieRun> run, const std::string& title) {
        startRun(std::move(run), QString::fromStdString(title));
    });
    // The bottom margin keeps the viewport clear of the slider's strip.
    setViewportMargins(0, 0, 0, SliderHeight);
    placeSlider();
    updateVideoStatus();
}

CDidoRedView::~CDidoRedView() {
    // Clearing the run host stops the document from calling into a destroyed view. Any run still
    // in progress is cancelled.
    video_->setRunHost({});
    if (progress_) progress_->cancelNow();
}

CDidoRedView* CDidoRedView::open(const std::string& path) {
    auto doc = std::make_unique<CDidoRedDoc>();
    // An empty path makes a new document titled "Video". If either the new or the open step fails,
    // null is returned and the unique_ptr frees the document.
    if (path.empty()) {
        if (!doc->OnNewDocument()) return nullptr;
        doc->SetTitle("Video");
    } else if (!doc->OnOpenDocument(path)) {
        return nullptr;
    }
    return new CDidoRedView(std::move(doc));
}

QSize CDidoRedView::sizeHint() const {
    // Room for the frame slider under the picture.
    const QSize picture = ZBasicView::sizeHint();
    return {picture.width(), picture.height() + SliderHeight};
}

QString CDidoRedView::videoStatusText(int pane) const {
    const int slot = paneSlot(pane);
    // An unknown pane (slot -1) gives an empty string.
    return slot >= 0 ? paneText_[slot] : QString();
}

QPoint CDidoRedView::imageOffset() const {
    const CZRimage* frame = video_->GetImage();
    // Uses the shown frame's origin, or (0,0) when there is no image.
    return frame ? QPoint(frame->xOrigin, frame->frameYOrigin()) : QPoint();
}

void CDidoRedView::placeSlider() {
    const QRect vp = viewport()->geometry();
    // The slider goes just below the viewport's bottom edge, inside the reserved margin.
    slider_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), SliderHeight);
    const int count = video_->frameCount();
    slider_->blockSignals(true);
    // The range is 0 to count-1, or 0 to 0 with no frames. The page step is a tenth of the count,
    // at least 1: 250 frames give 25, and 5 frames give 1.
    slider_->setRange(0, std::max(count - 1, 0));
    slider_->setValue(video_->currentFrame());
    slider_->setPageStep(std::max(count / 10, 1));
    slider_->blockSignals(false);
    // The slider is enabled only with two or more frames and no run in progress.
    slider_->setEnabled(count > 1 && !progress_);
}

void CDidoRedView::resizeEvent(QResizeEvent* event) {
    ZBasicView::resizeEvent(event);
    placeSlider();
}

void CDidoRedView::updateVideoStatus() {
    const QString texts[3] = {QString::fromStdString(video_->imageStatusText()),
                              QString::fromStdString(video_->fieldStatusText()),
                              QString::fromStdString(video_->timeStatusText())};
    const int panes[3] = {ImagePane, FieldPane, TimePane};
    for (int i = 0; i < 3; ++i) {
        // Only panes whose text changed are sent again. The cache in paneText_ also answers
        // videoStatusText.
        if (paneText_[i] == texts[i]) continue;
        paneText_[i] = texts[i];
        showStatusPane(panes[i], texts[i]);
    }
}

void CDidoRedView::OnUpdate(DocumentView* sender, long hint, void* hintObject) {
    ZBasicView::OnUpdate(sender, hint, hintObject);
    placeSlider();
    updateVideoStatus();
    if (flyingSpot_ && flyingSpot_->isVisible()) flyingSpot_->refresh();
}

void CDidoRedView::paintEvent(QPaintEvent* event) {
    ZBasicView::paintEvent(event);
    // The step mark is drawn in yellow at the viewport's top-left, over the painted image. An
    // empty mark draws nothing.
    const std::string mark = playback_.stepMark();
    if (mark.empty()) return;
    QPainter p(viewport());
    p.setPen(Qt::yellow);
    p.drawText(QPoint(5, 5 + p.fontMetrics().ascent()), QString::fromStdString(mark));
}

void CDidoRedView::goToFrame(int i) {
    // A video without frames ignores the request.
    if (!video_->hasFrames()) return;
    manual_.goToFrame(*video_, i); // updates every view of the document
}

void CDidoRedView::play(bool loop) {
    if (!VideoPlayback::canPlay(video_->movie.get())) return;
    playback_.start(loop);
    // QTimer intervals are in milliseconds. The interval is at least 1, so an interval that
    // truncates to 0 still gives a running timer.
    playTimer_->start(std::max(1, int(video_->playbackInterval)));
}

void CDidoRedView::stopPlayback() {
    playTimer_->stop();
    playback_.stop();
    viewport()->update();
}

void CDidoRedView::tick() {
    // playback_.tick chooses the next frame from the current frame and the count. The frame is
    // shown before playback stops, so the last frame reached stays on screen.
    const VideoPlayback::Tick t = playback_.tick(video_->currentFrame(), video_->frameCount());
    goToFrame(t.frame);
    if (!t.keepPlaying) stopPlayback();
}

void CDidoRedView::closeEvent(QCloseEvent* event) {
    // Playback is stopped and any run cancelled before the base view handles the close.
    stopPlayback();
    if (progress_) progress_->cancelNow();
    ZBasicView::closeEvent(event);
}

void CDidoRedView::startRun(std::unique_ptr<MovieRun> run, const QString& title,
                            std::function<void(bool)> after) {
    // A null run is ignored. Playback stops so the timer cannot move frames while the run works.
    if (!run) return;
    stopPlayback();
    progress_ = RunProgress::drive(
        std::move(run), this, title,
        [view = QPointer<CDidoRedView>(this), after = std::move(after)](bool ok) {
            if (!view) return;
            view->progress_ = nullptr;
            if (after) after(ok);
            view->video_->UpdateAllViews(nullptr);
        },
        [view = QPointer<CDidoRedView>(this)] {
            if (!view) return;
            view->video_->syncImage(); // a run may have moved the frame shown
            view->video_->UpdateAllViews(nullptr);
        });
    // With progress_ now set, placeSlider disables the slider for the run.
    placeSlider();
}

bool CDidoRedView::save(bool askForName) {
    CDidoRedDoc& doc = *video_;
    std::string path = doc.GetPathName();
    // A name is asked for on Save As, or when the document has no path yet. Cancelling returns
    // false without writing. ".dcs" is appended when missing, so "clip" becomes "clip.dcs"; the
    // comparison is case-sensitive, so "a.DCS" becomes "a.DCS.dcs".
    if (askForName || path.empty()) {
        auto chosen =
            doc.prompts().chooseSaveFile("Save video", "Videos (*.dcs)|*.dcs||", doc.proposedSavePath());
        if (!chosen) return false;
        path = *chosen;
        if (path.size() < 4 || path.substr(path.size() - 4) != ".dcs") path += ".dcs";
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Save As goes through saveAs; plain Save goes through OnSaveDocument with the existing or
    // newly chosen path. Every view is updated whether or not the write succeeded.
    const bool ok = askForName ? doc.saveAs(path) : doc.OnSaveDocument(path);
    QApplication::restoreOverrideCursor();
    doc.UpdateAllViews(nullptr);
    return ok;
}

bool CDidoRedView::runFilter(int id) {
    const FilterCommandInfo* info = findFilterCommand(id);
    // An unknown filter id, or a video without frames, gives false.
    if (!info || !video_->hasFrames()) return false;
    // The still image's dialogs, previewing on the frame shown.
    stopPlayback();
    // Custom and Threshold get their own dialogs, and any other filter falls through to brightness
    // and contrast. onCommand reaches here only for the three filters hasFilterDialog accepts.
    const std::optional<FilterParameters> asked =
        info->command == FilterCommand::Custom      ? askCustomFilter(*video_, this)
        : info->command == FilterCommand::Threshold ? askThreshold(*video_, this)
                                                    : askBrightnessContrast(*video_, this);
    if (!asked) return false;
    const CommandInfo* command = findCommand(id);
    // The run is titled with the command's menu text, ampersands removed, or with "Processing"
    // when the id has no command entry.
    return video_->startRun(video_->filterRun(info->command, *asked),
                            command ? QString::fromUtf8(command->text).remove('&').toStdString()
                                    : "Processing");
}

bool CDidoRedView::selectImagesDialog() {
    QDialog dialog(this);
    dialog.setWindowTitle("Select images");
    auto* form = new QFormLayout(&dialog);
    auto* first = new QSpinBox(&dialog);
    auto* last = new QSpinBox(&dialog);
    first->setObjectName("rangeFirst");
    last->setObjectName("rangeLast");
    const int count = video_->frameCount();
    // The minimum, -1, shows as "first" or "last". The last image may equal the count because it
    // is excluded: with 100 frames, first ranges over -1..99 and last over -1..100.
    first->setRange(-1, std::max(count - 1, 0));
    last->setRange(-1, count);
    first->setSpecialValueText("first");
    last->setSpecialValueText("last");
    first->setValue(video_->rangeFirst);
    last->setValue(video_->rangeLast);
    form->addRow("First image", first);
    form->addRow("Last image (excluded)", last);
    form->addRow(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    // When the document rejects the pair, a message is shown and false returned.
    if (!video_->setRange(first->value(), last->value())) {
        video_->prompts().message("The last image must lie after the first.");
        return false;
    }
    return true;
}

bool CDidoRedView::propertiesDialog() {
    QDialog dialog(this);
    dialog.setWindowTitle("Video Sequence Properties");
    auto* form = new QFormLayout(&dialog);
    auto* path = new QLineEdit(QString::fromStdString(video_->moviePath), &dialog);
    auto* fps = new QDoubleSpinBox(&dialog);
    fps->setDecimals(5);
    fps->setRange(0.001, 100000);
    fps->setValue(video_->fps);
    auto* rate = new QSpinBox(&dialog);
    auto* scale = new QSpinBox(&dialog);
    // Rate and scale may go up to 2^30. Without a movie, both show 0.
    rate->setRange(0, 1 << 30);
    scale->setRange(0, 1 << 30);
    rate->setValue(video_->movie ? video_->movie->rate : 0);
    scale->setValue(video_->movie ? video_->movie->scale : 0);
    form->addRow("Video data filename", path);
    form->addRow("Frames per second", fps);
    form->addRow("avi rate", rate);
    form->addRow("avi scale", scale);
    form->addRow(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    return video_->setProperties(path->text().toStdString(), fps->value(), rate->value(), scale->value());
}

bool CDidoRedView::commandState(int id, bool& enabled, bool& checked) {
    using namespace VideoCmd;
    // The view is idle when it holds no run.
    const bool frames = video_->hasFrames();
    const bool idle = !progress_;
    checked = false;
    switch (id) {
    case Play:
    case Loop:
        enabled = idle && VideoPlayback::canPlay(video_->movie.get());
        // Play is checked only while playing without looping, and Loop only while looping.
        checked = playback_.playing() && playback_.looping() == (id == Loop);
        return true;
    case StepBack:
    case StepForward:
    case FirstFrame:
    case FasterStep:
    case SlowerStep:
        enabled = frames && idle;
        return true;
    case SelectImages:
    case Properties:
        enabled = idle;
        return true;
    default:
        break;
    }
    // Groups are asked in a fixed order: movement correction, analysis, filters with dialogs,
    // flow, then the image view. Analysis commands also need the view idle, and the flying-spot
    // command is checked while its window is visible.
    if (amcCommandState(id, enabled, checked)) return true;
    if (analysisCommandState(id, enabled)) {
        enabled = enabled && idle;
        checked = id == VideoCmd::FlyingSpotWindow && flyingSpot_ && flyingSpot_->isVisible();
        return true;
    }
    if (const FilterCommandInfo* filter = findFilterCommand(id); filter && hasFilterDialog(filter->command)) {
        enabled = frames && idle;
        return true;
    }
    if (flowCommandState(id, enabled, checked)) return true;
    // While a run is in progress, every command the base view knows is reported disabled, except
    // Save and Save As. A command the base view does not know still gives false.
    if (!idle && id != ShellCmd::FileSave && id != ShellCmd::FileSaveAs) {
        // Nothing else touches the frames while a run writes them.
        bool baseEnabled = false;
        if (!ZBasicView::commandState(id, baseEnabled, checked)) return false;
        enabled = false;
        return true;
    }
    return ZBasicView::commandState(id, enabled, checked);
}

bool CDidoRedView::onCommand(int id) {
    using namespace VideoCmd;
    bool enabled = false, checked = false;
    // Asking commandState again means a disabled or unknown command does nothing and returns
    // false, however it was triggered.
    if (!commandState(id, enabled, checked)) return false;
    if (!enabled) return false;
    CDidoRedDoc& doc = *video_;
    switch (id) {
    case Play:
    case Loop:
        if (playback_.playing())
            stopPlayback();
        else
            play(id == Loop);
        return true;
    case StepForward:
        goToFrame(doc.currentFrame() + 1);
        return true;
    case StepBack:
        // StepBack from frame 0 wraps to the last frame; with 50 frames it goes to 49.
        goToFrame(doc.currentFrame() > 0 ? doc.currentFrame() - 1 : doc.frameCount() - 1);
        return true;
    case FirstFrame:
        goToFrame(0);
        return true;
    case FasterStep:
        // The viewport is repainted so the step mark shows the new step.
        playback_.doubleStep();
        viewport()->update();
        return true;
    case SlowerStep:
        playback_.halveStep();
        viewport()->update();
        return true;
    case SelectImages:
        return selectImagesDialog();
    case Properties:
        return propertiesDialog();
    case ShellCmd::FileSave:
        return save(false);
    case ShellCmd::FileSaveAs:
        return save(true);
    default:
        break;
    }
    // The state functions serve as membership tests here; their enabled and checked outputs go to
    // throwaway variables.
    if (bool on = false, mark = false; amcCommandState(id, on, mark)) return onAmcCommand(id);
    if (analysisCommandState(id, enabled)) return onAnalysisCommand(id);
    if (const FilterCommandInfo* filter = findFilterCommand(id); filter && hasFilterDialog(filter->command))
        return runFilter(id);
    if (bool on = false, mark = false; flowCommandState(id, on, mark)) return onFlowCommand(id);
    return ZBasicView::onCommand(id);
}
