#pragma once
// The measuring commands of the image windows: the dimension tools and what
// acts on the current dimension list.

#include "core/shell/CommandTable.h"

#include <span>

namespace DimCmd {
inline constexpr int Counting = 32812;
inline constexpr int DimensionLines = 32827;
inline constexpr int Polyline = 32828;
inline constexpr int FreehandLines = 32882;
inline constexpr int FreehandArea = 32881;
inline constexpr int Polygon = 32830;
inline constexpr int Circle = 32829;
inline constexpr int CapillaryWidth = 32870;
inline constexpr int MeasureLoops = 32934;
inline constexpr int TraceCapillaries = 33030;
inline constexpr int HideDimensions = 33089;
inline constexpr int SwitchList = 32931;
inline constexpr int ImportDimensions = 33088;
inline constexpr int ClearDimensions = 32800;
inline constexpr int TrimToRoi = 33092;
inline constexpr int DeleteDim = 32844;
inline constexpr int CapillaryWidthMethod = 32795;
inline constexpr int SetLineWidth = 32985;
inline constexpr int RotateSelected = 32969;
inline constexpr int DimensionList = 32992;
} // namespace DimCmd

std::span<const CommandInfo> dimensionCommands();
