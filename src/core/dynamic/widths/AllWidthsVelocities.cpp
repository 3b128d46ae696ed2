/*
 * For each line of the current dimension list, measures a width on the current image and a
 * velocity from a line scan along that line over the frame range. The user is then asked whether
 * to accept each result. Accepted lines get a flow and go into the outcome; after a rejection the
 * user may stop the whole pass, which sets stoppedAt. measureVelocity runs its scan to the end at
 * once and restores the frame that was current.
 */
#include "core/dynamic/widths/AllWidthsVelocities.h"

#include "core/dimensions/CapillaryWidth.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/linescan/LineScanRun.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cstdio>
#include <numbers>

std::string capillaryResultText(const CapillaryRecord& r) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "velocity = %.1f \n%.3f to %.3f \npercent good = %.1f %%\nwith average correlation = %0.2f",
                  r.velocity, r.from, r.to, r.percentGood, r.correlation);
    return text;
}

namespace {
// The line scan along one dimension over the range, and what its rows say.
bool measureVelocity(CDidoRedDoc& doc, const CDim& dim, CapillaryRecord& record) {
    ScanLine line;
    line.x0 = dim.points.front().x, line.y0 = dim.points.front().y;
    line.x1 = dim.points.back().x, line.y1 = dim.points.back().y;
    // The dimension's width, held between 1 and the sampler's maximum, is the width of the scan
    // line.
    line.width = std::clamp(int(dim.width), 1, ScanSampler::MaxWidth);
    line.xScale = doc.scalesInUse().x, line.yScale = doc.scalesInUse().y, line.units = doc.userUnits;
    ZlineScanDoc scan;
    scan.quiet = true;
    scan.OnNewDocument();
    scan.cbvOn = 1;
    // Field frames give a row per field period.
    LineScanRun run;
    std::string error;
    const int current = doc.currentFrame();
    if (!run.start(scan, *doc.movie, line, doc.fps, doc.rangeFirst, doc.rangeLast, error)) {
        doc.prompts().message(error);
        // Returning false makes the caller end the pass, keeping the lines already accepted.
        return false;
    }
    // The whole scan runs here, without yielding between steps.
    while (run.step()) {
    }
    run.finish();
    doc.selectFrame(current);
    const std::vector<double> velocities = scan.velocities(), correlations = scan.correlations();
    std::vector<double> good;
    double correlation = 0;
    int first = -1, last = -1;
    for (size_t k = 0; k < velocities.size(); ++k) {
        // Rows holding -1 have no velocity and are left out of every figure below.
        if (velocities[k] == -1.0) continue;
        good.push_back(velocities[k]);
        if (k < correlations.size()) correlation += correlations[k];
        if (first < 0) first = int(k);
        last = int(k);
    }
    // 80 rows with 60 good give 75 percent.
    if (!velocities.empty()) record.percentGood = 100.0 * double(good.size()) / double(velocities.size());
    // With no good row, the record keeps its velocity, correlation, from and to as they were.
    if (good.empty()) return true;
    const size_t m = good.size() / 2;
    std::nth_element(good.begin(), good.begin() + ptrdiff_t(m), good.end());
    // The middle element after nth_element: with 4 good values, the third smallest, the upper of
    // the two middle ones.
    record.velocity = good[m];
    // Only good rows add a correlation, and the sum is divided by the good count.
    record.correlation = correlation / double(good.size());
    // Times of the first and last good rows, each row one scan row period apart.
    record.from = first * scan.timePerRow();
    record.to = last * scan.timePerRow();
    return true;
}
} // namespace

bool allWidthsAndVelocities(CDidoRedDoc& doc, AllWidthsOutcome& outcome) {
    // Reset, so a false return leaves an empty outcome.
    outcome = {};
    CDimList& list = doc.currentDimList();
    if (!doc.hasFrames() || list.GetCount() == 0 || !doc.GetImage()) return false;
    const CapillaryWidthSettings settings = readCapillaryWidthSettings();
    for (int i = 0; i < list.GetCount(); ++i) {
        const CDim* dim = list.at(i);
        // A line with fewer than two points gives no scan line and is counted as skipped.
        if (!dim || dim->count() < 2) {
            ++outcome.skipped;
            continue;
        }
        CapillaryRecord record;
        record.line = i + 1;
        const ZBasicDoc::Scales scales = doc.scalesInUse();
        record.diameter =
            measureCapillaryWidth(*dim, imagePixels(*doc.GetImage()), scales.x, scales.y, settings).width;
        if (!measureVelocity(doc, *dim, record)) return true;
        const std::string text = capillaryResultText(record);
        logPrintf("line %i: diameter %.3f, %s\n", record.line, record.diameter, text.c_str());
        if (doc.prompts().question(text, false, UserPrompts::Answer::Yes) == UserPrompts::Answer::Yes) {
            const double d = std::max(record.diameter, 0.0);
            // Area of a circle of the diameter times the velocity, with negatives taken as 0:
            // diameter 10 and velocity 2 give pi * 100 * 2 / 4 ≈ 157.1.
            record.flow = std::numbers::pi * d * d * std::max(record.velocity, 0.0) * 0.25;
            outcome.accepted.push_back(record);
            continue;
        }
        if (doc.prompts().question(AllWidthsText::Rejected, false, UserPrompts::Answer::No) ==
            UserPrompts::Answer::Yes) {
            doc.prompts().message(AllWidthsText::MarkGoodPart, UserPrompts::Icon::Information);
            // stoppedAt is the zero-based index of the rejected line.
            outcome.stoppedAt = i;
            return true;
        }
        // Rejected but not stopped: the line is skipped and the next line is measured.
        ++outcome.skipped;
    }
    return true;
}
