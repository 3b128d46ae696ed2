/*
 * Describes the chart commands, each with its id, its name, its menu text, the help line and
 * whether the document or the view owns it, and gives the order of the chart's menu. The table is
 * constant data; chartCommands returns a span over the same array the registration object
 * receives, so the two cannot differ. The menu mixes the chart ids with ids from ShellCmd, and
 * entries of 0 stand between groups of related commands. An id added to the table appears in the
 * menu only if it is also listed in chartMenu.
 */
#include "core/charts/ChartCommands.h"

#include "core/shell/ShellCommands.h"

namespace {
using enum CommandOwner;
using namespace ChartCmd;

// In each menu text, the character after "&" is its mnemonic and the text after the tab is its
// shortcut. The boolean field is true only for InverseColours and LinkYAxis, the two on/off
// settings. `using enum CommandOwner` lets the last field be written as a bare Document or View.
constexpr CommandInfo Table[] = {
    {ClearTraces, "ChartClearTraces", "C&lear traces\tCtrl+Y", nullptr, nullptr, false,
     "Set every sample of every trace to zero", Document},
    {DeleteData, "ChartDelete", "&Delete\tDel", nullptr, nullptr, false,
     "Delete the selected samples, or the active trace", View},
    {Differentiate, "ChartDifferentiate", "Di&fferentiate trace", nullptr, nullptr, false,
     "Add the derivative of the active trace", Document},
    {GoldenSearch, "ChartGoldenSearch", "&Golden search maxima", nullptr, nullptr, false,
     "Search the first trace for its maximum", Document},
    {Properties, "ChartTraceProperties", "Trace &properties...", nullptr, nullptr, false,
     "Name, units, scaling and display of the active trace", View},
    {ExportTraces, "ChartExport", "&Export traces...", nullptr, nullptr, false,
     "Write traces as text or binary data", Document},
    {ImportTraces, "ChartImport", "&Import traces...", nullptr, nullptr, false,
     "Read traces from text or binary data", Document},
    {ExchangeSettings, "ChartExchangeSettings", "Data e&xchange format...", nullptr, nullptr, false,
     "Number format, delimiters and byte order of export and import", View},
    {TraceColour, "ChartColour", "&Colour...", nullptr, nullptr, false, "Colour of the active trace", View},
    {InverseColours, "ChartInverseColours", "In&verse colours", nullptr, nullptr, true,
     "Draw on a dark background", Document},
    {MinimumToBackground, "ChartMinimumToBackground", "&Minimum to background", nullptr, nullptr, false,
     "Move the lowest value of the active trace to the bottom", Document},
    {LinkYAxis, "ChartLinkYAxis", "Lin&k y axis", nullptr, nullptr, true, "All traces share one y axis",
     Document},
    {InsertMarker, "ChartInsertMarker", "Insert &marker\tSpace", nullptr, nullptr, false,
     "Place a marker at the cursor", View},
    {EditMarker, "ChartEditMarker", "Edit ma&rker...", nullptr, nullptr, false,
     "Change the marker nearest the cursor", View},
    {FirFilter, "ChartFirFilter", "FI&R filter...", nullptr, nullptr, false,
     "Low-pass filter the active trace", Document},
    {PsdProfile, "ChartPsdProfile", "PS&D profile", nullptr, nullptr, false,
     "Power spectral density of the active trace", Document},
    {ChartResults, "ChartResults", "Chart res&ults", nullptr, nullptr, false,
     "Statistics of the selection into the results table", View},
    {CreateImage, "ChartCreateImage", "Create ima&ge from trace", nullptr, nullptr, false,
     "Open the two-dimensional trace as an image", View},
    {RowProfile, "ChartRowProfile", "2D trace &profile", nullptr, nullptr, false,
     "The values of the sample under the cursor as a chart", View},
    {NextTrace, "ChartNextTrace", "&Next trace", nullptr, nullptr, false, "Make the next trace active", View},
    {ZoomInX, "ChartZoomIn", "Zoom &in", nullptr, nullptr, false, "Show half the x range", View},
    {ZoomOutX, "ChartZoomOut", "Zoom &out", nullptr, nullptr, false, "Show twice the x range", View},
    {ZoomAll, "ChartZoomAll", "Show &all", nullptr, nullptr, false, "Show every sample", View},
    {ZoomSelection, "ChartZoomSelection", "Zoom to &selection", nullptr, nullptr, false,
     "Show the selected x range", View},
};
// A namespace-scope constant, so it is constructed during static initialization and hands this
// table over under the name "chart".
const CommandTableRegistration registration("chart", Table);
} // namespace

// A view of the static table itself, valid for the whole run.
std::span<const CommandInfo> chartCommands() {
    return Table;
}

const std::vector<int>& chartMenu() {
    using namespace ShellCmd;
    // Built once on the first call and returned by reference from then on. HideTrace, ContrastUp,
    // ContrastDown, DimBrighter, Dim, Smoothing and Average come from ShellCmd, not from this
    // table; ClearTraces, the export commands and the other chart entries come from ChartCmd.
    static const std::vector<int> menu = {Properties,
                                          TraceColour,
                                          NextTrace,
                                          HideTrace,
                                          0,
                                          ZoomInX,
                                          ZoomOutX,
                                          ZoomAll,
                                          ZoomSelection,
                                          0,
                                          ContrastUp,
                                          ContrastDown,
                                          LinkYAxis,
                                          InverseColours,
                                          MinimumToBackground,
                                          DimBrighter,
                                          Dim,
                                          0,
                                          InsertMarker,
                                          EditMarker,
                                          0,
                                          Smoothing,
                                          FirFilter,
                                          Differentiate,
                                          Average,
                                          PsdProfile,
                                          GoldenSearch,
                                          ChartResults,
                                          CreateImage,
                                          RowProfile,
                                          0,
                                          DeleteData,
                                          ClearTraces,
                                          0,
                                          ExportTraces,
                                          ImportTraces,
                                          ExchangeSettings};
    return menu;
}
