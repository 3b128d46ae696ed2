/*
 * Describes the twenty measuring commands of the image windows in one constant table. Each entry
 * gives the DimCmd id, an internal name, the menu text, an optional short name, an optional
 * shortcut, a flag, the status text and the owner that handles it. A namespace-scope
 * CommandTableRegistration hands the table to the command registry under the name "dimensions".
 * dimensionCommands returns the same array for callers that need the list directly.
 */
#include "core/dimensions/DimensionCommands.h"

namespace {
using enum CommandOwner;
using namespace DimCmd;

// The table is constexpr, so its contents are fixed when the program is built. Only the entries
// with a short name, from Counting to SwitchList, have the flag set. MeasureLoops is the only
// command handled by the frame. The other commands go to the view or the document.
constexpr CommandInfo Table[] = {
    {Counting, "Counting", "&Counting", "counting", nullptr, true, "Count capillaries by clicking", View},
    {DimensionLines, "DimensionLines", "Dimension &Lines", "dim_line", nullptr, true,
     "Measure straight lengths", View},
    {Polyline, "Polyline", "Dimension &polyline", "polyline", nullptr, true, "Measure along a polyline",
     View},
    {FreehandLines, "FreehandLines", "&Freehand dimension lines", "freehand_line", nullptr, true,
     "Measure along a freehand line", View},
    {FreehandArea, "FreehandArea", "Freehand area", "freehand_area", nullptr, true, "Measure a freehand area",
     View},
    {Polygon, "Polygon", "&Irregular polygon", "polygon", nullptr, true, "Measure a polygon", View},
    {Circle, "Circle", "&Circle", "circle", nullptr, true, "Measure a circle", View},
    {CapillaryWidth, "CapillaryWidth", "Find capillary &width", "capillary_width", nullptr, true,
     "Measure capillary widths", View},
    {MeasureLoops, "MeasureLoops", "Measure &loops", "measure_loops", nullptr, true,
     "Measure capillary loops", Frame},
    {TraceCapillaries, "TraceCapillaries", "&Trace capillaries", "trace_capillaries", nullptr, true,
     "Trace capillaries", View},
    {HideDimensions, "HideDimensions", "&Hide dimensions", "hide_dims", nullptr, true,
     "Hide the measurements of the current list", Document},
    {SwitchList, "SwitchList", "&Switch list", "switch_list", nullptr, true,
     "Make the next dimension list the current one", Document},
    {ImportDimensions, "ImportDimensions", "Import Dimensions...", nullptr, nullptr, false,
     "Read points from a text file", Document},
    {ClearDimensions, "ClearDimensions", "Clear &all dimensions", nullptr, nullptr, false,
     "Empty the current list", Document},
    {TrimToRoi, "TrimToRoi", "Trim to ROI", nullptr, nullptr, false,
     "Keep only the dimensions inside the ROI", Document},
    {DeleteDim, "DeleteDim", "&Delete", nullptr, "Del", false, "Delete the current dimension", Document},
    {CapillaryWidthMethod, "CapillaryWidthMethod", "capillary width method ...", nullptr, nullptr, false,
     "How capillary widths are found", View},
    {SetLineWidth, "SetLineWidth", "Set line width", nullptr, nullptr, false,
     "Line width of the current dimension", View},
    {RotateSelected, "RotateSelected", "&Rotate selected dimensions", nullptr, nullptr, false,
     "Rotate the selected dimensions", View},
    {DimensionList, "DimensionList", "&Dimension list", nullptr, nullptr, false, "Show the dimension list",
     View},
};

// Because this object lives at namespace scope, its constructor runs while the program's statics
// are initialised. That is when the table is registered, with no explicit call from anywhere else.
const CommandTableRegistration registration("dimensions", Table);
} // namespace

// The span views the static array itself, so it stays valid for the whole run.
std::span<const CommandInfo> dimensionCommands() {
    return Table;
}
