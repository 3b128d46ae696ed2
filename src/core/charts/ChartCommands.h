#pragma once
// The chart window's commands. The trace commands that change the document run
// in core through ZchartDoc::OnCommand; the view answers those that need the
// window (the clipboard, dialogs, the cursor, new windows). The main toolbar's
// trace buttons (smoothing, average, brighter, dim, contrast, hide trace) keep
// their shell numbers and mean the chart's commands while a chart is active.

#include "core/shell/CommandTable.h"

#include <span>
#include <vector>

namespace ChartCmd {
inline constexpr int ClearTraces = 33400;
inline constexpr int DeleteData = 33401;
inline constexpr int Differentiate = 33402;
inline constexpr int GoldenSearch = 33403;
inline constexpr int Properties = 33404;
inline constexpr int ExportTraces = 33405;
inline constexpr int ImportTraces = 33406;
inline constexpr int TraceColour = 33407;
inline constexpr int InverseColours = 33408;
inline constexpr int MinimumToBackground = 33409;
inline constexpr int LinkYAxis = 33410;
inline constexpr int InsertMarker = 33411;
inline constexpr int EditMarker = 33412;
inline constexpr int FirFilter = 33413;
inline constexpr int PsdProfile = 33414;
inline constexpr int ChartResults = 33415;
inline constexpr int CreateImage = 33416;
inline constexpr int NextTrace = 33417;
inline constexpr int ZoomInX = 33418;
inline constexpr int ZoomOutX = 33419;
inline constexpr int ZoomAll = 33420;
inline constexpr int ZoomSelection = 33421;
inline constexpr int ExchangeSettings = 33422;
inline constexpr int RowProfile = 33423;
} // namespace ChartCmd

std::span<const CommandInfo> chartCommands();
// The Chart menu, 0 for a separator; the chart window's context menu shows the same.
const std::vector<int>& chartMenu();
