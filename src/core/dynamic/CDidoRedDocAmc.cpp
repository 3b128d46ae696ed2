// The video document's movement-correction commands: the run over the range,
// its end, the offsets reset and the offsets export.

#include "core/dynamic/Amc.h"
#include "core/dynamic/AmcExport.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/UserPrompts.h"

#include <filesystem>

std::unique_ptr<AmcRun> CDidoRedDoc::amcRun(bool loadSettings) {
    if (!hasFrames()) {
        prompts().message(VideoDocText::NoMovie);
        return nullptr;
    }
    if (loadSettings && !amc.running()) amc.load(settings());
    int first = rangeFirst, last = rangeLast;
    normalisedRange(first, last);
    std::vector<AmcRegion> regions;
    if (amc.newRgnOld == AmcEngine::Regions) {
        std::string error;
        if (!amcRegionsFromList(lists[AmcList], first, last, regions, error)) {
            prompts().message(error);
            return nullptr;
        }
    }
    amcBaseDocument.reset();
    return std::make_unique<AmcRun>(*movie, amc, rangeFirst, rangeLast, std::move(regions));
}

void CDidoRedDoc::amcFinish(AmcRun& run) {
    run.finish();
    if (const CZRimage* base = run.regionsBase()) {
        auto doc = std::make_unique<ZBasicDoc>();
        doc->quiet = quiet;
        doc->OnNewDocument();
        doc->image = std::make_unique<CZRimage>();
        if (doc->image->copyFrom(*base)) {
            doc->xScale = xScale;
            doc->yScale = yScale;
            doc->userUnits = userUnits;
            doc->SetPathName(amcBasePath());
            doc->SetModifiedFlag();
            amcBaseDocument = std::move(doc);
        }
    }
    syncImage();
    SetModifiedFlag();
    UpdateAllViews(nullptr);
}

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

std::string CDidoRedDoc::amcBasePath() const {
    const std::string name = movie && !movie->fileName.empty() ? movie->fileName : moviePath;
    std::filesystem::path path(name.empty() ? GetPathName() : name);
    return (path.parent_path() / path.stem()).string() + "-AMCbase.cs1";
}

bool CDidoRedDoc::resetOffsets() {
    if (!hasFrames() || amc.running()) return false;
    movie->setOffsets(0, 0, rangeFirst, rangeLast);
    syncImage();
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    return true;
}

std::optional<std::string> CDidoRedDoc::exportMovementResults() {
    if (!hasFrames()) return std::nullopt;
    const int current = movie->current;
    std::optional<std::string> written =
        amcExportOffsetsAsk(prompts(), *movie, rangeFirst, rangeLast, xScale, yScale);
    selectFrame(current);
    return written;
}
