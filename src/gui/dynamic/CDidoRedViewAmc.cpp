// The video window's movement-correction commands: the parameters dialog,
// the run with display, the AMC regions, the correlation windows, and the
// manual drag and track modes. The offsets reset and export are the document's.

#include "core/dynamic/Amc.h"
#include "core/dynamic/VideoCommands.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/NumberText.h"
#include "gui/dynamic/AmcDialogs.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/RunProgress.h"

#include <QMouseEvent>

#include <cmath>

// Idle here also requires the document's own movement correction not to be running. Every command
// except AmcParameters needs frames. An unknown id returns false and leaves the outputs alone, so
// the caller moves on to the next group.
bool CDidoRedView::amcCommandState(int id, bool& enabled, bool& checked) {
    using namespace VideoCmd;
    const bool frames = video_->hasFrames();
    const bool idle = !progress_ && !video_->amc.running();
    switch (id) {
    case RunAmc:
    case Correlate:
    case AmcRegionsCorrelation:
        enabled = frames && idle;
        return true;
    case AmcParameters:
        enabled = idle;
        return true;
    case EditAmcRegions:
        enabled = frames && idle;
        checked = video_->amcRegionEditing();
        return true;
    case DragImage:
        enabled = frames && idle;
        checked = manual_.mode() == ManualMovement::Mode::Drag;
        return true;
    case TrackMovement:
        enabled = frames && idle;
        checked = manual_.mode() == ManualMovement::Mode::Track;
        return true;
    default:
        return false;
    }
}

bool CDidoRedView::onAmcCommand(int id) {
    using namespace VideoCmd;
    CDidoRedDoc& doc = *video_;
    switch (id) {
    case RunAmc:
        runAmc();
        return true;
    case AmcParameters: {
        // The dialog edits a copy loaded from the settings store. Only on OK does the document
        // receive it, and its result is returned.
        AmcSettings edited;
        edited.load(settings());
        if (!askAmcParameters(this, edited)) return false;
        return doc.setAmcParameters(edited);
    }
    case Correlate: {
        auto map = doc.OnCorrelate();
        if (!map) return false;
        showResult(std::move(map));
        return true;
    }
    case AmcRegionsCorrelation: {
        stopPlayback();
        auto map = doc.amcRegionsCorrelation();
        if (!map) return false;
        showResult(std::move(map));
        // After the correlation map, the base document, if the run produced one, is moved out into
        // a window of its own.
        if (doc.amcBaseDocument) showResult(std::move(doc.amcBaseDocument));
        return true;
    }
    case EditAmcRegions:
        toggleRegionEditing();
        return true;
    case DragImage:
        manual_.toggle(doc, ManualMovement::Mode::Drag);
        return true;
    case TrackMovement:
        manual_.toggle(doc, ManualMovement::Mode::Track);
        return true;
    default:
        return false;
    }
}

void CDidoRedView::runAmc() {
    CDidoRedDoc& doc = *video_;
    doc.amc.load(settings());
    // Without showProgress, or when RunProgress runs synchronously, the whole correction goes
    // through the no-display analysis command instead.
    if (!doc.amc.showProgress || RunProgress::synchronous()) {
        onAnalysisCommand(VideoCmd::AmcWithoutDisplay);
        return;
    }
    std::unique_ptr<AmcRun> run = doc.amcRun(false);
    if (!run) return;
    AmcRun* raw = run.get();
    // `raw` is used inside the callback, which runs before the run is freed. The error is shown
    // only on failure with a message, and amcFinish is applied either way.
    startRun(std::move(run), "Calculating Movement Correction", [this, raw](bool ok) {
        if (!ok && !raw->error().empty()) video_->prompts().message(raw->error());
        video_->amcFinish(*raw);
        if (video_->amcBaseDocument) showResult(std::move(video_->amcBaseDocument));
    });
    // Stepping once per timer tick lets each corrected frame be redrawn as the run goes.
    if (progress_) progress_->stepEachTick();
}

QPoint CDidoRedView::listShift(int list, int index) const {
    if (list != ZBasicDoc::AmcList) return {};
    const CDim* region = video_->lists[ZBasicDoc::AmcList].at(index);
    const CZRMovie* movie = video_->movie.get();
    if (region && movie) {
        // The label is trimmed of spaces and tabs, and a blank label names no frame. For example,
        // " 12 " gives frame 12, while "12.5" fails the whole-number check. The current frame, an
        // out-of-range frame or an unknown header all fall back to imageOffset.
        const size_t from = region->label.find_first_not_of(" \t"),
                     to = region->label.find_last_not_of(" \t");
        const std::optional<double> frame =
            from == std::string::npos ? std::nullopt : wholeNumber(region->label.substr(from, to - from + 1));
        if (frame && *frame == std::trunc(*frame) && *frame >= 0 && *frame < movie->count &&
            int(*frame) != movie->current) {
            const FrameHeader h = movie->frameHeader(int(*frame));
            if (h.known()) return {h.x, h.y};
        }
    }
    return imageOffset();
}

void CDidoRedView::toggleRegionEditing() {
    const bool on = !video_->amcRegionEditing();
    // Any drawing in progress is finished first. selectTool is called only when the current tool
    // disagrees with the new editing state.
    tools().finishDrawing(*toolTarget());
    video_->setAmcRegionEditing(on);
    // The rectangle tool draws the regions; leaving the editing leaves the tool.
    if (on != (currentTool() == Tool::AmcRegion)) tools().selectTool(*toolTarget(), Tool::AmcRegion);
    refreshDimensionList(0);
    viewport()->update();
}

bool CDidoRedView::manualMouse(QMouseEvent* event) {
    // Only left-button events while a manual mode is on are taken here; everything else goes to
    // the image view. The closed hand shows only when the press is accepted, and Shift is passed
    // on at release.
    if (manual_.mode() == ManualMovement::Mode::Off || event->button() != Qt::LeftButton) return false;
    const DimPoint p = imagePoint(event->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        if (manual_.press(*video_, p)) viewport()->setCursor(Qt::ClosedHandCursor);
    } else {
        manual_.release(*video_, p, event->modifiers().testFlag(Qt::ShiftModifier));
        viewport()->setCursor(Qt::OpenHandCursor);
    }
    return true;
}

void CDidoRedView::mousePressEvent(QMouseEvent* event) {
    if (manualMouse(event)) return;
    ZBasicView::mousePressEvent(event);
    // After the base view handles the press, new regions are given labels. When any region got
    // one, the dimension list is refreshed.
    if (video_->amcRegionEditing() && video_->labelNewAmcRegions() > 0) refreshDimensionList(0);
}

void CDidoRedView::mouseMoveEvent(QMouseEvent* event) {
    // While dragging, moves go only to the manual movement, not to the base view.
    if (manual_.dragging()) {
        manual_.move(*video_, imagePoint(event->position().toPoint()));
        return;
    }
    ZBasicView::mouseMoveEvent(event);
    // The hand says the frame can be grabbed.
    if (manual_.mode() != ManualMovement::Mode::Off) viewport()->setCursor(Qt::OpenHandCursor);
}
