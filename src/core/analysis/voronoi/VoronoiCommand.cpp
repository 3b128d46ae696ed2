/*
 * Connects the Voronoi analysis to an image document. It builds the input from the document's
 * current list, ROI, scales and working folder, and runs the analysis into the document's three
 * output lists. It then appends the statistics row to the results table and marks both documents
 * modified.
 */
#include "core/analysis/voronoi/VoronoiCommand.h"

#include "core/analysis/document/ZBasicDoc.h"
#include "core/image/CZRimage.h"
#include "core/settings/WorkingDirectory.h"

bool canRunVoronoi(const ZBasicDoc& doc) {
    return doc.lists[size_t(doc.currentList)].GetCount() > 3;
}

void prepareVoronoiResults(CResultDoc& table) {
    if (table.columnCount > 0) return;
    table.SetTitle(VoronoiResultsTitle);
    setVoronoiColumns(table);
}

bool runVoronoiCommand(ZBasicDoc& doc, CResultDoc& table, ResultRowRecord* row) {
    const CZRimage* image = doc.GetImage();
    if (!image) return false;
    // The analysis empties these three lists. When one of them is current, the user list is taken
    // as the sites instead.
    if (doc.currentList == ZBasicDoc::NNList || doc.currentList == ZBasicDoc::VoronoiList ||
        doc.currentList == ZBasicDoc::KroghList)
        doc.currentList = ZBasicDoc::UserList;

    VoronoiInput in;
    in.sites = &doc.currentDimList();
    in.imageWidth = image->width;
    in.imageHeight = image->frameHeight();
    in.region = doc.hasRoi() ? doc.clippedRoi() : DimRect{0, 0, in.imageWidth, in.imageHeight};
    in.round = doc.roiIsRound();
    const ZBasicDoc::Scales scales = doc.scalesInUse();
    in.sx = scales.x;
    in.sy = scales.y;
    in.folder = getWorkingDirectory();
    // The analysis appends file names directly to the folder, so the folder must end with '/'.
    if (!in.folder.empty() && in.folder.back() != '/') in.folder += '/';

    VoronoiResult result = runVoronoiAnalysis(
        in, doc.lists[ZBasicDoc::NNList], doc.lists[ZBasicDoc::VoronoiList], doc.lists[ZBasicDoc::KroghList]);
    if (result.status == VoronoiResult::Status::NoPointsFile) {
        doc.prompts().message(result.message, UserPrompts::Icon::Exclamation);
        return false;
    }
    // Views are refreshed even when nothing was computed, because the output lists have already
    // been emptied.
    doc.UpdateAllViews(nullptr);
    if (result.status != VoronoiResult::Status::Done) return false;

    const std::string& path = doc.GetPathName();
    // A path without '/' gives npos + 1, which wraps to 0, so the whole path is used.
    std::string fileName = path.empty() ? doc.GetTitle() : path.substr(path.find_last_of('/') + 1);
    prepareVoronoiResults(table);
    ResultRowRecord record = voronoiRow(result.stats, fileName, doc.GetUnitName());
    table.addRow(record);
    if (row) *row = std::move(record);
    table.SetModifiedFlag();
    table.UpdateAllViews(nullptr, CResultDoc::HintRowAppended);
    doc.SetModifiedFlag();
    return true;
}
