// The video document's own commands: what each runs and when its menu item is
// enabled and checked. The video window answers playback, its dialogs and the
// commands that open windows; what neither knows goes to the image document.

#include "core/analysis/ImageCommands.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/VideoCommands.h"
#include "core/shell/CommandMap.h"
#include "core/shell/CommandTable.h"

#include <algorithm>
#include <cmath>

namespace {
// Named like the member but also demands idle, so every command gated by it is greyed out during a
// correction, processing or recording.
bool hasFrames(CDidoRedDoc& d) {
    return d.hasFrames() && d.idle();
}
bool idle(CDidoRedDoc& d) {
    return d.idle();
}
// A null run, as the run factories return with no frames, makes the command fail.
bool run(CDidoRedDoc& d, std::unique_ptr<MovieRun> r, const char* title) {
    return d.startRun(std::move(r), title);
}
// The filters whose values come from a dialog of the window.
bool hasDialog(FilterCommand c) {
    return c == FilterCommand::BrightnessContrast || c == FilterCommand::Threshold ||
           c == FilterCommand::Custom;
}

const CommandMap<CDidoRedDoc>& videoDocumentCommands() {
    // Built once on first use and shared by every video document; each entry pairs a command with
    // its action and its enable test.
    static const CommandMap<CDidoRedDoc> map = [] {
        using namespace VideoCmd;
        CommandMap<CDidoRedDoc> m;
        m.on(Import, &CDidoRedDoc::OnImport, idle);
        m.on(ImportAvi, &CDidoRedDoc::OnImportAvi, idle);
        m.on(
            ExportAvi, [](CDidoRedDoc& d) { return run(d, d.exportAviRun(), "Export as AVI"); }, hasFrames);
        m.on(PlaybackSkip, &CDidoRedDoc::OnPlaybackSkip, idle);
        // Checked only when calculateVelocities is exactly 1; any other value shows unchecked.
        m.toggle(CalculateVelocities, &CDidoRedDoc::toggleCalculateVelocities,
                 [](CDidoRedDoc& d) { return d.calculateVelocities == 1; });
        // Compression is a static setting, so every video document shows the same check.
        m.toggle(
            CompressOutput, [](CDidoRedDoc&) { CDidoRedDoc::toggleCompressOutput(); },
            [](CDidoRedDoc&) { return CDidoRedDoc::compressOutput(); });
        m.on(Directories, &CDidoRedDoc::OnDirectories, idle);
        m.on(
            SubtractTrace, [](CDidoRedDoc& d) { return run(d, d.subtractTraceRun(), "Subtract trace"); },
            hasFrames);
        m.on(
            SquareOfDifferences,
            [](CDidoRedDoc& d) { return run(d, d.squareDifferencesRun(false), "Square of differences"); },
            hasFrames);
        m.on(
            SquareToCurrent,
            [](CDidoRedDoc& d) {
                return run(d, d.squareDifferencesRun(true), "Square of differences to current image");
            },
            hasFrames);
        m.on(
            ColourPlanesToRgb,
            [](CDidoRedDoc& d) { return run(d, d.colourPlanesRun(), "Colour Planes to RGB"); }, hasFrames);
        // The delete commands also need a selected range on top of frames and idleness.
        auto rangeSelected = [](CDidoRedDoc& d) { return hasFrames(d) && d.rangeSelected(); };
        m.on(
            DeleteNonselected,
            [](CDidoRedDoc& d) { return run(d, d.deleteFramesRun(false), "Delete nonselected images"); },
            rangeSelected);
        m.on(
            DeleteSelected,
            [](CDidoRedDoc& d) { return run(d, d.deleteFramesRun(true), "Delete selected images"); },
            rangeSelected);
        m.on(ImageCmd::Subtract, &CDidoRedDoc::OnSubtractPicture, hasFrames);
        // Dust removal also needs a region of interest.
        m.on(
            ImageCmd::RemoveDustMark, [](CDidoRedDoc& d) { return run(d, d.removeDustRun(), "Remove Dust"); },
            [](CDidoRedDoc& d) { return hasFrames(d) && d.hasRoi(); });
        // Each filter without a dialog gets its own entry; the id is captured by value so each
        // lambda runs its own filter.
        for (const FilterCommandInfo& f : filterCommands())
            if (!hasDialog(f.command))
                m.on(
                    f.id, [id = f.id](CDidoRedDoc& d) { return d.OnFrameFilter(id); }, hasFrames);
        m.on(ResetOffsets, &CDidoRedDoc::resetOffsets, hasFrames);
        m.on(
            ExportAmcResults, [](CDidoRedDoc& d) { return d.exportMovementResults().has_value(); },
            hasFrames);
        return m;
    }();
    return map;
}
} // namespace

bool CDidoRedDoc::OnCommand(int commandId) {
    // Commands this map does not know fall through to the image document.
    return videoDocumentCommands().handles(commandId) ? videoDocumentCommands().run(*this, commandId)
                                                      : ZBasicDoc::OnCommand(commandId);
}

bool CDidoRedDoc::commandState(int commandId, bool& enabled, bool& checked) {
    // The image document is asked only when this map gives no state for the command.
    return videoDocumentCommands().state(*this, commandId, enabled, checked) ||
           ZBasicDoc::commandState(commandId, enabled, checked);
}

bool CDidoRedDoc::idle() const {
    // A document with no movie counts as idle unless a correction is running.
    return !amc.running() && !(movie && (movie->processing() || movie->recording()));
}

bool CDidoRedDoc::startRun(std::unique_ptr<MovieRun> run, const std::string& title) {
    if (!run) return false;
    // With a host installed, the run is handed over and true returned at once, whatever the run
    // later does; without one it runs to the end here under a busy cursor.
    if (runHost_) {
        runHost_(std::move(run), title);
        return true;
    }
    BusyCursor busy(prompts());
    return run->runAll();
}

bool CDidoRedDoc::OnFrameFilter(int commandId) {
    const FilterCommandInfo* info = findFilterCommand(commandId);
    if (!info || !hasFrames()) return false;
    FilterParameters parameters = storedFilterParameters(info->command);
    // Only these three filters ask for a window size, offering the stored one first.
    if (info->command == FilterCommand::LowPass || info->command == FilterCommand::HighPass ||
        info->command == FilterCommand::SumModifiedLaplacian) {
        auto size = prompts().askNumber("Input", "window size", parameters.window);
        // NaN fails both comparisons and is refused; 3.6 is rounded to 4.
        if (!size || !(*size >= 1 && *size <= 65535)) return false;
        parameters.window = int(std::lround(*size));
    }
    auto frameRun = filterRun(info->command, parameters);
    if (!frameRun) return false;
    // The parameters are stored only once a run could be built from them.
    storeFilterParameters(info->command, parameters);
    const CommandInfo* command = findCommand(commandId);
    std::string title = command ? command->text : "Processing";
    // Accelerator ampersands are dropped from the menu text, so "&Low pass" titles the run "Low
    // pass".
    title.erase(std::remove(title.begin(), title.end(), '&'), title.end());
    return startRun(std::move(frameRun), title);
}

bool CDidoRedDoc::OnPlaybackSkip() {
    auto ms = prompts().askNumber("Input", "Playback interval (ms)", playbackInterval);
    // The interval must be finite and under 1e9 in size before the int conversion; the result is
    // whatever setPlaybackInterval accepts.
    return ms && std::isfinite(*ms) && std::abs(*ms) < 1e9 && setPlaybackInterval(int(std::lround(*ms)));
}

bool CDidoRedDoc::OnSubtractPicture() {
    auto chosen = prompts().chooseOpenFile("Subtract image", ImageDocText::ImageFilter, documentFolder());
    // Cancelling the file dialog returns false without starting a run.
    return chosen && startRun(subtractImageRun(*chosen), "Subtract image");
}
