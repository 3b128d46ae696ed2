/*
 * Counts capillaries in the work region, preferring existing marks of the current list and
 * detecting on a scratch copy only when none lie there. OnFindCapillaries runs findCapillaries
 * under a wait cursor, then shows the document's result text.
 */
#include "core/analysis/capillaries/FindCapillaries.h"

#include "core/analysis/document/ZBasicDoc.h"

bool findCapillaries(ZBasicDoc& doc, FindCapillariesOutcome& outcome) {
    // The outcome is reset first, so a false return leaves it empty.
    outcome = {};
    const CZRimage* image = doc.GetImage();
    if (!image || !image->data) return false;
    const ArchiveRect region = doc.workRegion();
    CDimList& list = doc.currentDimList();
    // Counted in the rectangle, whose area the density divides by, even for a round ROI.
    const int marks = list.CountHits(region, false);
    if (marks >= 1) {
        outcome.count = marks;
    } else {
        // The document's picture stays as it is.
        CZRimage scratch;
        scratch.copyFrom(*image);
        DetectionResult result = detectCapillaries(
            scratch, ImageRect{region.left, region.top, region.right, region.bottom}, processingArgs());
        for (const CircleSpan& c : result.circles) {
            const int i = list.Add({c.x0, c.y0}, CDimList::KindCircle);
            if (CDim* dim = list.at(i)) dim->AddPoint({c.x1, c.y1});
        }
        // The count is the number of blobs, not the number of circles added.
        outcome.count = int(result.blobs.size());
        outcome.detected = true;
        outcome.circles = std::move(result.circles);
    }
    const ZBasicDoc::Scales scales = doc.scalesInUse();
    outcome.report = densityReport(outcome.count, region.right - region.left, region.bottom - region.top,
                                   scales.x, scales.y);
    if (outcome.count > 0) {
        doc.resultText = outcome.report.resultText;
        std::string line = outcome.report.resultText;
        doc.AppendRoiNote(line);
        doc.history += line;
    }
    // A count of existing marks is at least 1 here, so only a detection that found no blobs leaves
    // the document unmodified.
    if (!outcome.detected || outcome.count > 0) doc.SetModifiedFlag();
    doc.UpdateAllViews(nullptr);
    return true;
}

bool OnFindCapillaries(ZBasicDoc& doc) {
    FindCapillariesOutcome outcome;
    {
        // The wait cursor covers the detection, not the closing message.
        BusyCursor busy(doc.prompts());
        if (!findCapillaries(doc, outcome)) return false;
    }
    doc.prompts().message(doc.resultText, UserPrompts::Icon::Information);
    return true;
}
