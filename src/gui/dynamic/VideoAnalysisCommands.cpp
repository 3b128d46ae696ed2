// The video window's focus, averaging, width and velocity commands, and the
// movement correction without display. Long ones run with a progress window;
// in batch work they go through at once and their results are saved beside
// the video instead of shown; otherwise charts and line scans open in chart windows.

#include "core/charts/ZchartDoc.h"
#include "core/dynamic/VideoCommands.h"
#include "core/dynamic/focus/AverageRuns.h"
#include "core/dynamic/focus/FocusCheckRun.h"
#include "core/dynamic/widths/AllWidthsVelocities.h"
#include "core/dynamic/widths/WidthRuns.h"
#include "core/linescan/ZlineScanDoc.h"
#include "core/shell/Log.h"
#include "gui/db/CResultView.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/FlyingSpotWindow.h"
#include "gui/dynamic/RunProgress.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>

#include <cstdio>

// Enables commands by whether the video has frames; all widths and velocities also needs at least
// one dimension in the current list.
bool CDidoRedView::analysisCommandState(int id, bool& enabled) {
    using namespace VideoCmd;
    const bool frames = video_->hasFrames();
    switch (id) {
    case AverageWhole:
    case AverageInFocus:
    case FocusCheck:
    case WidthsVsTime:
    case FlyingSpotChart:
    case CalculateCbv:
    case AmcWithoutDisplay:
    case AmcThenAverage:
        enabled = frames;
        return true;
    case AllWidthsAndVelocities:
        enabled = frames && video_->currentDimList().GetCount() > 0;
        return true;
    case VideoCmd::FlyingSpotWindow:
        enabled = frames;
        return true;
    default:
        return false;
    }
}

bool CDidoRedView::onAnalysisCommand(int id) {
    using namespace VideoCmd;
    CDidoRedDoc& doc = *video_;
    switch (id) {
    case AverageWhole:
        // A null averaging run is handled by startAverage.
        startAverage(doc.averageRun(), "Average whole sequence");
        return true;
    case AverageInFocus: {
        auto run = doc.inFocusAverageRun();
        if (!run) return false;
        startAverage(std::move(run), "Average all in focus");
        return true;
    }
    case FocusCheck: {
        auto run = doc.focusCheckRun();
        FocusCheckRun* raw = run.get();
        // raw is read only inside the callback, while the driver or drive still owns the run; the
        // chart is taken only when the run succeeded.
        startRun(std::move(run), "Focus check video", [this, raw](bool ok) {
            if (auto chart = ok ? raw->takeResult() : nullptr) keepResult(std::move(chart));
        });
        return true;
    }
    case WidthsVsTime: {
        auto run = doc.widthsRun();
        WidthsRun* raw = run.get();
        startRun(std::move(run), "Capillary Width vs. time", [this, raw](bool ok) {
            if (auto chart = ok ? raw->takeResult() : nullptr) keepResult(std::move(chart));
        });
        return true;
    }
    case FlyingSpotChart: {
        auto chart = doc.flyingSpotChart();
        if (!chart) return false;
        keepResult(std::move(chart));
        return true;
    }
    case CalculateCbv: {
        auto run = doc.cbvRun();
        CbvRun* raw = run.get();
        // Each result line yields a text line, a row in the open table and its line scan kept as a
        // result; the velocity is printed with one decimal, so 12.345 becomes "12.3".
        startRun(std::move(run), "Calculate CBV", [this, raw](bool ok) {
            if (!ok) return;
            std::string text;
            for (CbvLine& line : raw->results()) {
                char velocity[64];
                std::snprintf(velocity, sizeof velocity, "%.1f", line.velocity);
                text += line.scan->GetTitle() + ": " + velocity + "\n";
                static const ColumnDefinition columns[] = {{0, 0, "line scan", 24, 24, 0},
                                                           {1, 0, "velocity", 10, 10, 0}};
                CResultView::appendToOpenTable({line.scan->GetTitle(), velocity, {}}, columns);
                keepResult(std::move(line.scan));
            }
            logPrintf("%s", text.c_str());
            // The text always goes to the log; the message box appears only in interactive use.
            if (!RunProgress::synchronous()) video_->prompts().message(text, UserPrompts::Icon::Information);
        });
        return true;
    }
    case AllWidthsAndVelocities:
        return allWidthsRun();
    case VideoCmd::FlyingSpotWindow:
        toggleFlyingSpotWindow();
        return true;
    case AmcWithoutDisplay:
    case AmcThenAverage: {
        // The flag lives on the document for the length of amcWithoutDisplay and afterAmc, which
        // read it, and is reset to 0 afterwards.
        doc.amcThenAverage = id == AmcThenAverage;
        const bool ran = doc.amcWithoutDisplay();
        if (ran) {
            if (doc.amcBaseDocument) showResult(std::move(doc.amcBaseDocument));
            afterAmc();
        }
        doc.amcThenAverage = 0;
        return ran;
    }
    default:
        return false;
    }
}

// Without averaging, only the batch save runs. With it, the in-focus average starts, the
// whole-sequence average starts from its callback, and the batch save follows the last; when there
// is no in-focus run the whole average starts at once.
void CDidoRedView::afterAmc() {
    // Batch work keeps what it did: the offsets are saved with the video.
    auto keep = [this] {
        if (RunProgress::synchronous() && !save(false)) logPrintf("batch: the video could not be saved\n");
    };
    if (!video_->amcThenAverage) {
        keep();
        return;
    }
    // One run at a time over the movie: the whole-sequence average follows the in-focus one.
    auto whole = [this, keep] { startAverage(video_->averageRun(), "Average whole sequence", keep); };
    auto inFocus = video_->inFocusAverageRun();
    if (!inFocus) {
        whole();
        return;
    }
    startAverage(std::move(inFocus), "Average all in focus", whole);
}

// A null run calls `then` directly so the chain carries on; `then` also runs after a failed
// average, whose result is not shown.
void CDidoRedView::startAverage(std::unique_ptr<AveragingRun> run, const QString& title,
                                std::function<void()> then) {
    if (!run) {
        if (then) then();
        return;
    }
    AveragingRun* raw = run.get();
    startRun(std::move(run), title, [this, raw, then](bool ok) {
        if (ok) showResult(raw->takeResult());
        if (then) then();
    });
}

// In batch mode the result is saved and logged instead of shown: video "v12" with result "v12
// average" gives the suffix " average" and the file besideVideo(" average.cs1"); a result that
// already has a path is saved there. Interactively it opens in a plain view window.
void CDidoRedView::showResult(std::unique_ptr<ZBasicDoc> result) {
    if (!result) return;
    if (RunProgress::synchronous()) {
        // Named after the video, beside it: the title without the video's own part.
        const std::string& videoTitle = video_->GetTitle();
        std::string suffix = result->GetTitle();
        // compare returns 0 only when the result's title starts with the video's title; otherwise
        // the whole title is the suffix.
        if (suffix.compare(0, videoTitle.size(), videoTitle) == 0) suffix = suffix.substr(videoTitle.size());
        const std::string path =
            result->GetPathName().empty() ? video_->besideVideo(suffix + ".cs1") : result->GetPathName();
        const bool saved = !path.empty() && result->OnSaveDocument(path);
        logPrintf("batch: %s %s\n", saved ? "saved" : "could not save", path.c_str());
        return;
    }
    auto* view = new ZBasicView(std::move(result));
    hostWindow(view, QString::fromStdString(view->document().GetTitle()));
}

void CDidoRedView::keepResult(std::unique_ptr<ZchartDoc> result) {
    if (!result) return;
    if (!RunProgress::synchronous()) {
        // Shown in a chart window; saving it is the user's choice, as for any new chart.
        showDocumentWindow(std::move(result));
        return;
    }
    // Batch work: saved beside the video, named after it, never over an existing file.
    const std::string& videoTitle = video_->GetTitle();
    std::string suffix = result->GetTitle();
    if (suffix.compare(0, videoTitle.size(), videoTitle) == 0) suffix = suffix.substr(videoTitle.size());
    // Unlike showResult, the extension is the chart's own and any existing path of the chart is
    // not used.
    const std::string path = video_->besideVideo(suffix + result->defaultExtension());
    const bool saved = !path.empty() && result->OnSaveDocument(path);
    logPrintf("%s %s\n", saved ? "saved" : "could not save", path.c_str());
}

void CDidoRedView::toggleFlyingSpotWindow() {
    // The window is made once, with this view as parent, and the command then toggles its
    // visibility; it is refreshed before each show.
    if (!flyingSpot_) flyingSpot_ = new FlyingSpotWindow(*video_, this);
    if (flyingSpot_->isVisible()) {
        flyingSpot_->hide();
        return;
    }
    flyingSpot_->refresh();
    flyingSpot_->show();
}

// Runs in one call under a wait cursor, not through RunProgress, with playback stopped first. Each
// accepted record becomes a text line and a row with the user units in the open table; the message
// appears only when something was accepted and in interactive use.
bool CDidoRedView::allWidthsRun() {
    stopPlayback();
    AllWidthsOutcome outcome;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ran = allWidthsAndVelocities(*video_, outcome);
    QApplication::restoreOverrideCursor();
    if (!ran) return false;
    std::string text;
    for (const CapillaryRecord& r : outcome.accepted) {
        char line[160];
        std::snprintf(line, sizeof line, "line %i: diameter %.2f, velocity %.1f, flow %.1f\n", r.line,
                      r.diameter, r.velocity, r.flow);
        text += line;
        static const ColumnDefinition columns[] = {
            {0, 0, "capillary", 24, 24, 0},   {1, 0, "units", 6, 6, 0},  {2, 0, "diameter", 9, 9, 2},
            {3, 0, "velocity", 9, 9, 1},      {4, 0, "flow", 10, 10, 1}, {5, 0, "correlation", 11, 11, 2},
            {6, 0, "percent good", 12, 12, 1}};
        CResultView::appendToOpenTable({video_->GetTitle() + " line" + std::to_string(r.line),
                                        video_->userUnits,
                                        {r.diameter, r.velocity, r.flow, r.correlation, r.percentGood}},
                                       columns);
    }
    logPrintf("%s", text.c_str());
    if (!text.empty() && !RunProgress::synchronous())
        video_->prompts().message(text, UserPrompts::Icon::Information);
    video_->UpdateAllViews(nullptr);
    return true;
}
