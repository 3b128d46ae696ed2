#pragma once
// The line-scan window's commands: the picture shown in its upper pane, the
// "CBV calculation parameters" dialog, and the whole-trace recalculation and
// Hough transform that the document runs (headless too, through
// ZlineScanDoc::OnCommand).

#include "core/shell/CommandTable.h"

#include <span>
#include <vector>

namespace LineScanCmd {
inline constexpr int CbvParameters = 33430;
inline constexpr int Recalculate = 33431;
inline constexpr int HoughTransform = 33432;
inline constexpr int ShowScan = 33433;
inline constexpr int ShowHough = 33434;
inline constexpr int ShowCorrelogram = 33435;
} // namespace LineScanCmd

std::span<const CommandInfo> lineScanCommands();
// The Linescan menu, 0 for a separator.
const std::vector<int>& lineScanMenu();
