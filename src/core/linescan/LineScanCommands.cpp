/*
 * Registers the line-scan command table at static initialisation, gives the Linescan menu order,
 * and routes document commands. OnCommand and commandState first try a CommandMap holding
 * Recalculate and HoughTransform, each enabled only while the document has rows. Every other id
 * falls back to ZlineScanBaseDoc.
 */
#include "core/linescan/LineScanCommands.h"

#include "core/linescan/ZlineScanDoc.h"
#include "core/shell/CommandMap.h"

namespace {
using enum CommandOwner;
using namespace LineScanCmd;

// Only the two Document-owned entries get handlers in documentCommands.
constexpr CommandInfo Table[] = {
    {CbvParameters, "LineScanCbvParameters", "CBV calculation &parameters...", nullptr, nullptr, false,
     "Correlation, Hough and sampling settings of the line scan", View},
    {Recalculate, "LineScanRecalculate", "Re&calculate velocities", nullptr, nullptr, false,
     "Compute the velocity of every row again", Document},
    {HoughTransform, "LineScanHough", "&Hough transform", nullptr, nullptr, false,
     "Find the streaks of the space-time image as velocity lines", Document},
    {ShowScan, "LineScanShowScan", "Show &space-time image", nullptr, nullptr, true,
     "The rows sampled along the line", View},
    {ShowHough, "LineScanShowHough", "Show Hough &accumulator", nullptr, nullptr, true,
     "The Hough transform of the space-time image", View},
    {ShowCorrelogram, "LineScanShowCorrelogram", "Show c&orrelogram", nullptr, nullptr, true,
     "The correlation of each row with an earlier one, by shift", View},
};
const CommandTableRegistration registration("linescan", Table);

bool hasRows(ZlineScanDoc& doc) {
    return !doc.rowsInOrder().empty();
}

const CommandMap<ZlineScanDoc>& documentCommands() {
    // Built once, on first use.
    static const CommandMap<ZlineScanDoc> map = [] {
        CommandMap<ZlineScanDoc> m;
        m.on(
            Recalculate,
            [](ZlineScanDoc& d) {
                // Both handlers mark the document modified.
                d.recalculate();
                d.SetModifiedFlag();
                return true;
            },
            hasRows);
        m.on(
            HoughTransform,
            [](ZlineScanDoc& d) {
                d.runHough();
                d.SetModifiedFlag();
                // The Hough run replaces the accumulator trace, so views refresh their traces.
                d.UpdateAllViews(nullptr, ZchartDoc::HintTraces);
                return true;
            },
            hasRows);
        return m;
    }();
    return map;
}
} // namespace

std::span<const CommandInfo> lineScanCommands() {
    return Table;
}

const std::vector<int>& lineScanMenu() {
    static const std::vector<int> menu = {ShowScan,       ShowHough, ShowCorrelogram, 0, Recalculate,
                                          HoughTransform, 0,         CbvParameters};
    return menu;
}

bool ZlineScanDoc::OnCommand(int commandId) {
    if (documentCommands().handles(commandId)) return documentCommands().run(*this, commandId);
    return ZlineScanBaseDoc::OnCommand(commandId);
}

bool ZlineScanDoc::commandState(int commandId, bool& enabled, bool& checked) {
    if (documentCommands().state(*this, commandId, enabled, checked)) return true;
    return ZlineScanBaseDoc::commandState(commandId, enabled, checked);
}
