/*
 * Implements the capillary and minima commands of an image document. The threshold, region and
 * walk commands duplicate the document and return the copy for the caller to own. The apex, minima
 * and trace commands change the document itself through its region helpers. The minima commands
 * record their points in the current measurement list with a history line.
 * OnCapillaryWindowCommand routes four command ids to the copying commands.
 */
#include "core/analysis/capillaries/CapillaryTools.h"

#include "core/analysis/ImageCommands.h"
#include "core/analysis/capillaries/ApexFilter.h"
#include "core/analysis/capillaries/CapillaryDetection.h"
#include "core/analysis/capillaries/Minima.h"
#include "core/analysis/capillaries/RegionWalks.h"
#include "core/analysis/document/ZBasicDoc.h"
#include "core/image/CZRchildimage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
bool hasPixels(const ZBasicDoc& doc) {
    return doc.GetImage() && doc.GetImage()->data;
}

// The copy's title: the source title without extension, the suffix, blanks as "-".
void retitle(ZBasicDoc& copy, const ZBasicDoc& source, const std::string& suffix) {
    std::string title = source.GetTitle();
    // For example, the title scan 1.tif with the suffix -8region becomes scan-1-8region. Only the
    // text from the last dot onward is dropped.
    if (const size_t dot = title.find_last_of('.'); dot != std::string::npos) title.erase(dot);
    title += suffix;
    std::replace(title.begin(), title.end(), ' ', '-');
    copy.SetTitle(title);
}

int parseInt(const std::string& text) {
    // Text that does not start with a number gives 0.
    return int(std::strtol(text.c_str(), nullptr, 10));
}

// The "Input" dialog keeps what it shows when cancelled.
std::string ask(ZBasicDoc& doc, const std::string& prompt, const std::string& value) {
    // Quiet documents skip the dialog and keep the stored value.
    if (doc.quiet) return value;
    return doc.prompts().askTextShown("Input", prompt, value);
}

long markMinima(ZBasicDoc& doc, const std::vector<MinimumPoint>& minima, const char* historyText) {
    // Earlier marks in the current list are cleared, so each run shows only its own minima.
    doc.clearCurrentList();
    CDimList& list = doc.currentDimList();
    // The region's pixels start at the clipped ROI's corner.
    const ArchiveRect region = doc.clippedRoi();
    const int dx = region.left, dy = region.top;
    for (const MinimumPoint& m : minima) {
        // Minima arrive in region coordinates and are shifted by the clipped ROI's corner. Each
        // mark is labelled with m.value as text.
        const int index = list.Add({m.x + dx, m.y + dy}, 0);
        if (CDim* dim = list.at(index)) dim->label = std::to_string(m.value);
    }
    std::string line = historyText;
    doc.AppendRoiNote(line);
    doc.history += line;
    doc.changed();
    return long(minima.size());
}
} // namespace

ProcessingArgs processingArgsWithStoredApex() {
    // Starts from processingArgs() and replaces only the six apex fields with the saved ones, so
    // the flattening, size and trace fields keep their current values.
    ProcessingArgs args = processingArgs();
    const ProcessingArgs stored = ProcessingArgs::load();
    args.apexw = stored.apexw;
    args.stddev = stored.stddev;
    args.gpeak = stored.gpeak;
    args.ggain = stored.ggain;
    args.apexfactor = stored.apexfactor;
    args.apexoffset = stored.apexoffset;
    return args;
}

std::unique_ptr<ZBasicDoc> thresholdCapillaries(ZBasicDoc& doc) {
    if (!hasPixels(doc)) return nullptr;
    std::unique_ptr<ZBasicDoc> copy = doc.duplicate();
    CZRimage& image = *copy->GetImage();
    const ArchiveRect region = copy->workRegion();
    // The label image of the blob finder stays in the copy's picture.
    DetectionResult result =
        detectCapillaries(image, ImageRect{region.left, region.top, region.right, region.bottom},
                          processingArgsWithStoredApex());
    CDimList& list = copy->currentDimList();
    for (const CircleSpan& c : result.circles) {
        // Each circle becomes a circle measurement starting at one end of its diameter, with the
        // other end added as its second point.
        const int i = list.Add({c.x0, c.y0}, CDimList::KindCircle);
        if (CDim* dim = list.at(i)) dim->AddPoint({c.x1, c.y1});
    }
    const ZBasicDoc::Scales scales = copy->scalesInUse();
    // Uses the same work region as detection, so the area covers exactly the searched pixels.
    const DensityReport report = densityReport(int(result.blobs.size()), region.right - region.left,
                                               region.bottom - region.top, scales.x, scales.y);
    // With no blobs the text is empty, and neither the result text nor the history changes.
    if (!report.resultText.empty()) {
        copy->resultText = report.resultText;
        std::string line = report.resultText;
        copy->AppendRoiNote(line);
        copy->history += line;
    }
    // Marks the copy as changed, since its picture now holds the label image.
    copy->imageChanged = 1;
    copy->SetModifiedFlag(true);
    return copy;
}

std::unique_ptr<ZBasicDoc> thresholdPreprocessCheck(ZBasicDoc& doc) {
    if (!hasPixels(doc)) return nullptr;
    std::unique_ptr<ZBasicDoc> copy = doc.duplicate();
    const ProcessingArgs args = processingArgsWithStoredApex();
    // Only the apex step is written to the history.
    copy->runImageCommand("filter apex ", [&](CZRimage& region) { preprocessForBlobs(region, args); });
    return copy;
}

bool applyApexFilter(ZBasicDoc& doc) {
    if (!hasPixels(doc)) return false;
    const ProcessingArgs args = processingArgsWithStoredApex();
    // Returns what runImageCommand returns, or false when there are no pixels.
    return doc.runImageCommand("filter apex ", [&](CZRimage& region) { ApexFilter(region, args); });
}

long findMinimaWithinTolerance(ZBasicDoc& doc, int threshold, int tolerance) {
    // Returns the count, or -1 when there is no picture, which the On handlers turn into false.
    if (!hasPixels(doc)) return -1;
    std::vector<MinimumPoint> minima;
    doc.forRegion([&](CZRimage& region) { minima = FindMinimaTolerance(region, threshold, tolerance); });
    // snprintf truncates rather than overruns if the text is longer than the buffer.
    char text[96];
    std::snprintf(text, sizeof text, " found %li minima. t=%i, tol=%i", long(minima.size()), threshold,
                  tolerance);
    return markMinima(doc, minima, text);
}

long findMinimaWithinWindow(ZBasicDoc& doc, int width, int height, int threshold) {
    if (!hasPixels(doc)) return -1;
    std::vector<MinimumPoint> minima;
    doc.forRegion([&](CZRimage& region) { minima = FindMinimaWindow(region, width, height, threshold); });
    char text[112];
    std::snprintf(text, sizeof text, " found %li minima. w=%i h=%i, t=%i", long(minima.size()), width, height,
                  threshold);
    return markMinima(doc, minima, text);
}

bool OnFindMinimaWithinTolerance(ZBasicDoc& doc) {
    if (!hasPixels(doc)) return false;
    MinimaArgs args = MinimaArgs::load();
    args.threshold = ask(doc, "threshold", args.threshold);
    args.tolerance = ask(doc, "tolerance", args.tolerance);
    // The answers are saved before parsing, so whatever was typed, numeric or not, becomes the
    // next default.
    args.save();
    return findMinimaWithinTolerance(doc, parseInt(args.threshold), parseInt(args.tolerance)) >= 0;
}

bool OnFindMinimaWithinWindow(ZBasicDoc& doc) {
    if (!hasPixels(doc)) return false;
    MinimaArgs args = MinimaArgs::load();
    args.threshold = ask(doc, "threshold", args.threshold);
    args.width = ask(doc, "window width", args.width);
    args.height = ask(doc, "window height", args.height);
    args.save();
    return findMinimaWithinWindow(doc, parseInt(args.width), parseInt(args.height),
                                  parseInt(args.threshold)) >= 0;
}

std::unique_ptr<ZBasicDoc> findEightRegions(ZBasicDoc& doc) {
    if (!hasPixels(doc)) return nullptr;
    std::unique_ptr<ZBasicDoc> copy = doc.duplicate();
    retitle(*copy, doc, "-8region");
    // Reads the source document's picture and writes the result into the copy's picture.
    CountRegions8(*doc.GetImage(), *copy->GetImage());
    copy->history += "find 8 regions\r\n";
    copy->UpdateAllViews(nullptr);
    return copy;
}

std::unique_ptr<ZBasicDoc> walkToMinima(ZBasicDoc& doc, int x, int y) {
    if (!hasPixels(doc)) return nullptr;
    std::unique_ptr<ZBasicDoc> copy = doc.duplicate();
    retitle(*copy, doc, "-walk2min");
    // The returned number of steps goes into the copy's history.
    const int steps = WalkToMinimum(*doc.GetImage(), x, y, *copy->GetImage());
    copy->history += "walk2minima8 from (" + std::to_string(x) + "," + std::to_string(y) + ") took " +
                     std::to_string(steps) + " steps\r\n";
    copy->UpdateAllViews(nullptr);
    return copy;
}

std::unique_ptr<ZBasicDoc> OnWalkToMinima(ZBasicDoc& doc) {
    if (!hasPixels(doc)) return nullptr;
    // Asked before the copy is made, so that Cancel leaves no empty window behind.
    const auto x = doc.prompts().askNumber("Input", "start at x=", 0);
    // An empty answer means the dialog was cancelled, and no copy is made.
    if (!x) return nullptr;
    const auto y = doc.prompts().askNumber("Input", "start at y=", 0);
    if (!y) return nullptr;
    // Truncates toward zero and then clamps, so 12.9 gives 12 and -3.5 gives -3.
    auto toInt = [](double v) { return int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); };
    return walkToMinima(doc, toInt(*x), toInt(*y));
}

int traceFromPoint(ZBasicDoc& doc, ArchivePoint point) {
    if (!hasPixels(doc)) return -1;
    // Called before the trace writes to the pixels, and pixelsChanged runs after it.
    doc.copyToUndo();
    // The region's pixels start at the clipped ROI's corner.
    const ArchiveRect region = doc.clippedRoi();
    const int dx = region.left, dy = region.top;
    const int window = processingArgs().tracewin;
    int visited = 0;
    doc.forRegion(
        [&](CZRimage& region) { visited = TraceFromPoint(region, point.x - dx, point.y - dy, window); });
    doc.pixelsChanged();
    return visited;
}

std::unique_ptr<ZBasicDoc> OnCapillaryWindowCommand(ZBasicDoc& doc, int commandId) {
    switch (commandId) {
    case ImageCmd::ThresholdCapillaries:
        return thresholdCapillaries(doc);
    case ImageCmd::ThresholdPreprocessCheck:
        return thresholdPreprocessCheck(doc);
    case ImageCmd::FindEightRegions:
        return findEightRegions(doc);
    case ImageCmd::WalkToMinima:
        return OnWalkToMinima(doc);
    // Any other id returns nullptr, the same as a command that made no copy.
    default:
        return nullptr;
    }
}
