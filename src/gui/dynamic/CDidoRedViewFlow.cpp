// The video window's flow commands: the FCF run and the other flow images,
// each a run with a progress window whose documents open in windows of
// their own, and the per-pixel FFT that rewrites the movie.

#include "core/analysis/view/ImageTools.h"
#include "core/db/CResultDoc.h"
#include "core/dynamic/VideoCommands.h"
#include "core/dynamic/flow/FcfRun.h"
#include "core/dynamic/flow/VideoFlow.h"
#include "core/shell/ShellCommands.h"
#include "core/shell/UserPrompts.h"
#include "gui/db/CResultView.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/FcfView.h"
#include "gui/dynamic/FlowDialogs.h"
#include "gui/dynamic/RunProgress.h"
#include "gui/shell/WindowHost.h"

#include <QMouseEvent>

namespace {
void showDocument(std::unique_ptr<ZBasicDoc> doc) {
    if (!doc) return;
    const QString title = QString::fromStdString(doc->GetTitle());
    if (auto* fcf = dynamic_cast<fcfdoc*>(doc.get())) {
        doc.release();
        hostWindow(new fcfview(std::unique_ptr<fcfdoc>(fcf)), title);
    } else {
        hostWindow(new ZBasicView(std::move(doc)), title);
    }
}
} // namespace

// Stops playback, then hands the run to RunProgress::drive and keeps the driver in progress_,
// which disables the flow commands while it is non-null. When the run finishes, the callback
// clears progress_ and repaints the video's views before passing the run and finish()'s result to
// `after`; each timer tick repaints as well.
void CDidoRedView::startRun(std::unique_ptr<MovieRun> run, const QString& title,
                            std::function<void(MovieRun&, bool)> after) {
    if (!run) return;
    stopPlayback();
    MovieRun* raw = run.get(); // the driver keeps it alive until `done` returns
    // In batch mode or when the run fails to start, drive calls `done` before it returns and
    // returns null, so progress_ still ends up null.
    progress_ = RunProgress::drive(
        std::move(run), this, title,
        [view = QPointer<CDidoRedView>(this), raw, after = std::move(after)](bool ok) {
            // The view may be closed while the run goes on; the QPointer is then null, so only
            // `after` runs.
            if (view) {
                view->progress_ = nullptr;
                view->video_->UpdateAllViews(nullptr);
            }
            after(*raw, ok);
        },
        [view = QPointer<CDidoRedView>(this)] {
            if (view) view->video_->UpdateAllViews(nullptr);
        });
    placeSlider();
}

// True only while the FCD-lines mode is on, the FCD tool is current and the document's current
// list is the FCD list; choosing another tool or list ends it without clearing fcdDrawing_.
bool CDidoRedView::fcdToolActive() const {
    return fcdDrawing_ && currentTool() == fcdToolType() && video_->currentList == ZBasicDoc::FcdList;
}

void CDidoRedView::mouseReleaseEvent(QMouseEvent* event) {
    if (manualMouse(event)) return;
    ZBasicView::mouseReleaseEvent(event);
    // Goes on only in the FCD mode and when tools().drawnDim() is negative.
    if (!fcdToolActive() || tools().drawnDim() >= 0) return;
    const int lines = video_->lists[ZBasicDoc::FcdList].GetCount();
    // A new line is noticed by the count growing: with 3 lines seen, a release leaving 4 asks for
    // the density; leaving 3 or 2 only resyncs the count.
    if (lines <= fcdLinesSeen_) {
        fcdLinesSeen_ = lines; // a line was removed meanwhile
        return;
    }
    fcdLinesSeen_ = lines;
    const std::optional<double> density = densityOfLastFcdLine(*video_);
    if (!density) return;
    // The proposed text can be edited; cancelling leaves the document as it was, and accepted text
    // is appended to the processed notes with a CRLF.
    auto text = video_->prompts().askText("Functional capillary density", "functional capillary density",
                                          functionalCapillaryDensityText(*density));
    if (!text) return;
    video_->noteProcessed(*text + "\r\n");
    video_->UpdateAllViews(nullptr);
}

// Returns true for the ids it handles, setting enabled (the video has frames and no run is in
// progress) and, for FCD lines, checked; other ids return false with the outputs untouched.
bool CDidoRedView::flowCommandState(int id, bool& enabled, bool& checked) {
    switch (id) {
    case VideoCmd::FcdLines:
        enabled = video_->hasFrames() && !progress_;
        checked = fcdToolActive();
        return true;
    case VideoCmd::CalculateFcf:
    case ShellCmd::Fcf: // the toolbar's FCF button
    case VideoCmd::SpeedByRms:
    case VideoCmd::RmsOfSequence:
    case VideoCmd::FluxConcSpeed:
    case VideoCmd::FftPerPixel:
        enabled = video_->hasFrames() && !progress_;
        return true;
    default:
        return false;
    }
}

bool CDidoRedView::onFlowCommand(int id) {
    CDidoRedDoc& doc = *video_;
    UserPrompts& prompts = doc.prompts();
    // Shows a message only for a failed run that left error text.
    auto reportError = [&prompts](const std::string& error, bool ok) {
        if (!ok && !error.empty()) prompts.message(error);
    };
    switch (id) {
    case VideoCmd::FcdLines:
        // The command toggles: switching off selects the Select tool; switching on makes the FCD
        // list current and records its line count, so lines drawn earlier do not prompt for a
        // density.
        if (fcdToolActive()) {
            fcdDrawing_ = false;
            tools().selectTool(*toolTarget(), Tool::Select);
        } else {
            doc.currentList = ZBasicDoc::FcdList;
            fcdDrawing_ = true;
            fcdLinesSeen_ = doc.lists[ZBasicDoc::FcdList].GetCount();
            if (currentTool() != fcdToolType()) tools().selectTool(*toolTarget(), fcdToolType());
        }
        viewport()->update();
        return true;
    case VideoCmd::CalculateFcf:
    case ShellCmd::Fcf: {
        // The results document is made on the first FCF run and kept on the video document for
        // later runs.
        if (!doc.results) {
            doc.results = std::make_unique<CResultDoc>();
            doc.results->OnNewDocument();
        }
        auto run = askFcfRun(doc, doc.results.get());
        if (!run) return false;
        // Every document the run produced is taken, appended to the shared results table and
        // opened in its own window, whether or not the run succeeded.
        startRun(std::move(run), FcfProgressTitle, [reportError](MovieRun& r, bool ok) {
            auto& fcf = static_cast<FcfRun&>(r);
            for (auto& d : fcf.takeDocuments()) {
                // The rows also show in the one "FCF-Results" window.
                CResultView::appendToNamedTable(FcfResultsTitle, fcfdoc::prepareResults,
                                                [&d](CResultDoc& table) { return d->appendResults(table); });
                showDocument(std::move(d));
            }
            // A cancelled run reports no error.
            if (!fcf.cancelled()) reportError(fcf.error(), ok);
        });
        return true;
    }
    case VideoCmd::SpeedByRms:
    case VideoCmd::RmsOfSequence:
    case VideoCmd::FluxConcSpeed: {
        // Both saved settings are loaded for all three kinds; only the chosen kind's dialog edits
        // and stores its own, and RmsOfSequence runs with no dialog at all.
        RmsSpeedSettings rms = RmsSpeedSettings::load();
        FftSpeedSettings fft = FftSpeedSettings::load();
        FlowImageRun::Kind kind = FlowImageRun::Kind::RmsOfSequence;
        if (id == VideoCmd::SpeedByRms) {
            auto chosen = askRmsSpeed(this, rms);
            if (!chosen) return false;
            rms = *chosen;
            rms.store();
            kind = FlowImageRun::Kind::SpeedByRms;
        } else if (id == VideoCmd::FluxConcSpeed) {
            auto chosen = askFftSpeed(this, fft);
            if (!chosen) return false;
            fft = *chosen;
            fft.store();
            kind = FlowImageRun::Kind::FftSpeed;
        }
        startRun(std::make_unique<FlowImageRun>(doc, kind, rms, fft), "Processing",
                 [reportError](MovieRun& r, bool ok) {
                     auto& run = static_cast<FlowImageRun&>(r);
                     showDocument(run.takeDocument());
                     if (!run.cancelled()) reportError(run.error(), ok);
                 });
        return true;
    }
    case VideoCmd::FftPerPixel: {
        auto run = askFftPerPixelRun(doc);
        if (!run) return false;
        // The per-pixel FFT leaves no document to open; only an error is reported.
        startRun(std::move(run), "FFT per pixel sequence", [reportError](MovieRun& r, bool ok) {
            auto& run = static_cast<FftPerPixelRun&>(r);
            if (!run.cancelled()) reportError(run.error(), ok);
        });
        return true;
    }
    default:
        return false;
    }
}
