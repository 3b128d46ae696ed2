// The video document's movement-correction commands: the run over the range,
// its end, the parameters, the regions, the correlation windows, the offsets
// reset and export, and the manual moves.

#include "core/dynamic/Amc.h"
#include "core/dynamic/AmcExport.h"
#include "core/dynamic/AmcFast.h"
#include "core/dynamic/AmcRmsMap.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/UserPrompts.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {
// A new image document holding `picture`, with the video's calibration.
std::unique_ptr<ZBasicDoc> pictureDocument(const CDidoRedDoc& video, const CZRimage& picture) {
    // Returns null if the picture cannot be copied, dropping the half-built document; quiet is set
    // before OnNewDocument so that call already runs with the video's setting.
    auto doc = std::make_unique<ZBasicDoc>();
    doc->quiet = video.quiet;
    doc->OnNewDocument();
    doc->image = std::make_unique<CZRimage>();
    if (!doc->image->copyFrom(picture)) return nullptr;
    doc->xScale = video.xScale;
    doc->yScale = video.yScale;
    doc->userUnits = video.userUnits;
    doc->SetModifiedFlag();
    return doc;
}

// What the windows made from a video are called after: its movie file's name.
std::string videoName(const CDidoRedDoc& video) {
    // The movie's own file name wins, then the stored movie path, then the document title; only
    // the stem is kept, so "/data/clip.avi" gives "clip".
    const std::string file =
        video.movie && !video.movie->fileName.empty() ? video.movie->fileName : video.moviePath;
    return file.empty() ? video.GetTitle() : std::filesystem::path(file).stem().string();
}
} // namespace

// Builds a correction run over the selected range, or returns null after telling the user why: no
// frames, or regions that cannot be made from the AMC list.
std::unique_ptr<AmcRun> CDidoRedDoc::amcRun(bool loadSettings) {
    if (!hasFrames()) {
        prompts().message(VideoDocText::NoMovie);
        return nullptr;
    }
    // Stored settings are reloaded only when no correction is running, so a live run's parameters
    // are never swapped underneath it.
    if (loadSettings && !amc.running()) amc.load(settings());
    int first = rangeFirst, last = rangeLast;
    normalisedRange(first, last);
    std::vector<AmcRegion> regions;
    // Only the regions engine needs regions; any other engine gets an empty list.
    if (amc.newRgnOld == AmcEngine::Regions) {
        std::string error;
        if (!amcRegionsFromList(lists[AmcList], first, last, regions, error)) {
            prompts().message(error);
            return nullptr;
        }
    }
    // The previous run's base document is dropped here, so after a run that builds no regions base
    // none is left over.
    amcBaseDocument.reset();
    return std::make_unique<AmcRun>(*movie, amc, rangeFirst, rangeLast, std::move(regions));
}

void CDidoRedDoc::amcFinish(AmcRun& run) {
    run.finish();
    // A base exists only for runs that built one; it is named beside the movie by amcBasePath, and
    // a failed copy leaves no base document.
    if (const CZRimage* base = run.regionsBase()) {
        if (auto doc = pictureDocument(*this, *base)) {
            doc->SetPathName(amcBasePath());
            doc->SetModifiedFlag();
            amcBaseDocument = std::move(doc);
        }
    }
    syncImage();
    SetModifiedFlag();
    UpdateAllViews(nullptr);
}

// Runs the whole correction at once with no display: start, then step until the run reports it is
// done, then finish; a failed start shows the run's error and nothing is finished.
bool CDidoRedDoc::amcWithoutDisplay() {
    std::unique_ptr<AmcRun> run = amcRun();
    if (!run) return false;
    if (!run->start()) {
        prompts().message(run->error());
        return false;
    }
    while (run->step()) {
    }
    amcFinish(*run);
    return true;
}

// "/data/clip.avi" becomes "/data/clip-AMCbase.cs1"; with neither a movie name nor a movie path
// the document's own path is used.
std::string CDidoRedDoc::amcBasePath() const {
    const std::string name = movie && !movie->fileName.empty() ? movie->fileName : moviePath;
    std::filesystem::path path(name.empty() ? GetPathName() : name);
    return (path.parent_path() / path.stem()).string() + "-AMCbase.cs1";
}

bool CDidoRedDoc::resetOffsets() {
    // Refused with no frames or during a correction; the range bounds go to the movie as stored,
    // not normalised.
    if (!hasFrames() || amc.running()) return false;
    movie->setOffsets(0, 0, rangeFirst, rangeLast);
    syncImage();
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    return true;
}

std::optional<std::string> CDidoRedDoc::exportMovementResults() {
    if (!hasFrames()) return std::nullopt;
    // The frame shown before the export is selected again afterward, whatever frame the export
    // leaves current; the export's own result is returned.
    const int current = movie->current;
    std::optional<std::string> written =
        amcExportOffsetsAsk(prompts(), *movie, rangeFirst, rangeLast, xScale, yScale);
    selectFrame(current);
    return written;
}

bool CDidoRedDoc::setAmcParameters(const AmcSettings& edited) {
    // Refused during a run; the edited values are taken even if saving them fails, and the result
    // reports only the save.
    if (amc.running()) return false;
    amc.takeParameters(edited);
    return amc.save(settings());
}

void CDidoRedDoc::setAmcRegionEditing(bool on) {
    // A repeat call with the same state does nothing.
    if (on == amcRegionEditing_) return;
    amcRegionEditing_ = on;
    CDimList& regions = lists[AmcList];
    if (on) {
        // Remembers the list to return to; if the AMC list was already current, the user list is
        // remembered instead, so leaving never lands back on the region list.
        listBeforeRegions_ = currentList == AmcList ? int(UserList) : currentList;
        currentList = AmcList;
        regions.hidden = false;
        // Editing regions switches the engine to region mode and stores that choice in the
        // settings too.
        amc.newRgnOld = AmcEngine::Regions;
        settings().setInt("movement", "newRgnOld", AmcEngine::Regions);
    } else {
        regions.hidden = true;
        // Restored only if the AMC list is still current; a list picked meanwhile stays.
        if (currentList == AmcList) currentList = listBeforeRegions_;
    }
    // Clears the selection in whichever list is now current.
    currentDimList().current = -1;
    UpdateAllViews(nullptr, HintDimensionList);
}

int CDidoRedDoc::labelNewAmcRegions() {
    if (!hasFrames()) return 0;
    int labelled = 0;
    for (const auto& dim : lists[AmcList].dims)
        if (dim && dim->label.find_first_not_of(" \t") == std::string::npos) {
            dim->label = std::to_string(currentFrame());
            ++labelled;
        }
    if (labelled) SetModifiedFlag();
    return labelled;
}

std::unique_ptr<ZBasicDoc> CDidoRedDoc::correlateFrames(int first, int second, int bins) {
    if (!hasFrames()) return nullptr;
    const int n = frameCount();
    // Both frames must be valid indexes and bins 0 to 8; the -1 that OnCorrelate makes of bad
    // input fails here too.
    if (first < 0 || first >= n || second < 0 || second >= n || bins < 0 || bins > 8) {
        char text[160];
        std::snprintf(text, sizeof text, "The images must lie from 0 to %i, and the bin steps from 0 to 8.",
                      n - 1);
        prompts().message(text);
        return nullptr;
    }
    const int current = currentFrame();
    CZRimage map;
    // A correlation that reports success but leaves no pixel data still counts as a failure.
    const bool ok = amcCorrelate(*movie, first, second, bins, map) && map.data;
    // The shown frame is put back whether or not the correlation worked.
    selectFrame(current);
    if (!ok) {
        prompts().message("These images are too small to correlate after binning.");
        return nullptr;
    }
    auto doc = pictureDocument(*this, map);
    if (!doc) return nullptr;
    // The map's middle (a quarter of the binned image in) means no movement.
    doc->SetTitle(videoName(*this) + "-correlation " + std::to_string(first) + "-" + std::to_string(second));
    // The scale grows by 2 to the power of bins: 3 bin steps give 8 times the video's scale.
    doc->xScale = xScale * (1 << bins);
    doc->yScale = yScale * (1 << bins);
    return doc;
}

std::unique_ptr<ZBasicDoc> CDidoRedDoc::OnCorrelate() {
    if (!hasFrames()) return nullptr;
    const int current = currentFrame();
    auto first = prompts().askNumber("Input", "First image number", current);
    if (!first) return nullptr;
    auto second =
        prompts().askNumber("Input", "Second image number", current + 1 < frameCount() ? current + 1 : 0);
    if (!second) return nullptr;
    auto bins = prompts().askNumber("Input", "Number of bin steps to use", 3);
    if (!bins) return nullptr;
    // Non-finite or huge answers become -1 so correlateFrames rejects them; others round to the
    // nearest whole number, 2.6 giving 3.
    auto asInt = [](double v) { return std::isfinite(v) && std::abs(v) < 1e6 ? int(std::lround(v)) : -1; };
    return correlateFrames(asInt(*first), asInt(*second), asInt(*bins));
}

std::unique_ptr<ZBasicDoc> CDidoRedDoc::amcRegionsCorrelation() {
    const int current = currentFrame();
    std::unique_ptr<AmcRun> run = amcRun();
    if (!run) return nullptr;
    if (!run->start()) {
        prompts().message(run->error());
        return nullptr;
    }
    // The regions of the base against the frame the run starts from, at the coarsest level.
    CZRimage basePyramid[3], framePyramid[3], map;
    int zeroX = 0, zeroY = 0;
    const bool ok = amcBuildPyramid(amc.base, basePyramid) &&
                    amcBuildPyramid(movie->currentImage(), framePyramid) &&
                    amcCostSurface({basePyramid[2], framePyramid[2], amc.regions, 8}, map, zeroX, zeroY);
    // Where the frame lies over the base now: a base built from regions starts at their corner.
    zeroX += amc.dx / 8;
    zeroY += amc.dy / 8;
    // The run is finished even when the map failed, so the document's image and views are updated
    // either way.
    amcFinish(*run);
    selectFrame(current);
    if (!ok) {
        prompts().message("The AMC regions do not fit inside the image at any shift.");
        return nullptr;
    }
    auto doc = pictureDocument(*this, map);
    if (!doc) return nullptr;
    doc->SetTitle(videoName(*this) + "-AMCcorrelation");
    // The origin marks where the frame lies now; each pixel is one shift of 8 pixels.
    doc->origin = {zeroX, zeroY};
    doc->xScale = xScale * 8;
    doc->yScale = yScale * 8;
    return doc;
}

bool CDidoRedDoc::moveFrame(int dx, int dy) {
    // Refused with no frames, during a correction or while the movie is processing.
    if (!hasFrames() || amc.running() || movie->processing()) return false;
    // A zero move succeeds without marking the document changed.
    if (dx == 0 && dy == 0) return true;
    movie->addOffset(dx, dy);
    syncImage();
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    return true;
}

bool CDidoRedDoc::shiftLaterFrames(int dx, int dy) {
    if (!hasFrames() || amc.running() || movie->processing()) return false;
    if (dx == 0 && dy == 0) return true;
    int first = rangeFirst, last = rangeLast;
    normalisedRange(first, last);
    // The end of the range after normalisedRange is what goes to shiftLaterOffsets, not rangeLast
    // as stored.
    movie->shiftLaterOffsets(dx, dy, last);
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    return true;
}
