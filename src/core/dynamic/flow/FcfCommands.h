#pragma once
// The commands of FCF windows: the map shown, the map the threshold applies
// to, and Recalculate. The flow commands of video windows are video commands
// (core/dynamic/VideoCommands.h).

#include "core/shell/CommandTable.h"

#include <span>
#include <vector>

namespace FcfCmd {
inline constexpr int Recalculate = 33250;
inline constexpr int ShowFcf = 33251;
inline constexpr int ShowFlux = 33252;
inline constexpr int ShowMask = 33253;
inline constexpr int ShowConc = 33254;
inline constexpr int UseMaskThreshold = 33255;
inline constexpr int UseConcThreshold = 33256;
} // namespace FcfCmd

std::span<const CommandInfo> fcfCommands();
// The "FCF" menu: command numbers, 0 for a separator.
const std::vector<int>& fcfMenu();
