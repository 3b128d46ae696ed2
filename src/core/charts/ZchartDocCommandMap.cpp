// The chart document's own commands: what each runs, and when its menu item is
// enabled and checked. The chart view answers the commands that need a window
// and hands the rest here, so tests and batch work run them without one.

#include "core/charts/ChartCommands.h"
#include "core/charts/TraceAnalysis.h"
#include "core/charts/ZchartDoc.h"
#include "core/shell/CommandMap.h"
#include "core/shell/ShellCommands.h"

namespace {
bool hasTrace(ZchartDoc& doc) {
    return doc.active() != nullptr;
}
bool hasOneDimensional(ZchartDoc& doc) {
    const ZRTrace* t = doc.active();
    return t && t->vector && isOneDimensional(*t);
}
bool hasTwoDimensional(ZchartDoc& doc) {
    const ZRTrace* t = doc.active();
    return t && t->vector && t->vector->width() > 1;
}

const CommandMap<ZchartDoc>& documentCommands() {
    static const CommandMap<ZchartDoc> map = [] {
        using namespace ChartCmd;
        CommandMap<ZchartDoc> m;
        m.on(ClearTraces, &ZchartDoc::OnClearTraces, [](ZchartDoc& d) { return d.traceCount() > 0; });
        m.on(Differentiate, &ZchartDoc::OnDifferentiate, hasOneDimensional);
        m.on(ChartCmd::GoldenSearch, &ZchartDoc::OnGoldenSearch,
             [](ZchartDoc& d) { return d.traceCount() > 0; });
        m.on(ExportTraces, &ZchartDoc::OnExport, hasTrace);
        m.on(ImportTraces, &ZchartDoc::OnImport);
        m.toggle(InverseColours, &ZchartDoc::toggleInverseColours,
                 [](ZchartDoc& d) { return d.inverseColours; });
        m.on(MinimumToBackground, &ZchartDoc::minimumToBackground, hasTrace);
        m.toggle(LinkYAxis, &ZchartDoc::toggleLinkYAxis, [](ZchartDoc& d) { return d.linkedYAxis; });
        m.on(FirFilter, &ZchartDoc::OnFirFilter, hasOneDimensional);
        m.on(PsdProfile, &ZchartDoc::OnPsdProfile, hasOneDimensional);

        // The main toolbar's trace buttons.
        m.on(ShellCmd::Smoothing, &ZchartDoc::OnSmoothing, hasOneDimensional);
        m.on(ShellCmd::Average, &ZchartDoc::OnAverageOfSelection, hasOneDimensional);
        m.on(ShellCmd::DimBrighter, &ZchartDoc::brighter, hasTwoDimensional);
        m.on(ShellCmd::Dim, &ZchartDoc::dim, hasTwoDimensional);
        // Contrast up shows the trace twice as tall: half the units per pixel.
        m.on(
            ShellCmd::ContrastUp, [](ZchartDoc& d) { return d.changeFullScale(0.5); }, hasTrace);
        m.on(
            ShellCmd::ContrastDown, [](ZchartDoc& d) { return d.changeFullScale(2.0); }, hasTrace);
        m.on(ShellCmd::HideTrace, &ZchartDoc::toggleHidden, hasTrace, [](ZchartDoc& d) {
            const ZRTrace* t = d.active();
            return t && t->hidden != 0;
        });
        return m;
    }();
    return map;
}
} // namespace

std::string ZchartDoc::saveFilter() const {
    return "Chart files (*.zr1)|*.zr1||";
}

bool ZchartDoc::OnCommand(int commandId) {
    if (documentCommands().handles(commandId)) return documentCommands().run(*this, commandId);
    return CdbDocument::OnCommand(commandId);
}

bool ZchartDoc::commandState(int commandId, bool& enabled, bool& checked) {
    if (documentCommands().state(*this, commandId, enabled, checked)) return true;
    return CdbDocument::commandState(commandId, enabled, checked);
}
