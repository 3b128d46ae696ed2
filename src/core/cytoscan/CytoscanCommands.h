#pragma once
// The Cytoscan import's command. Other programs and older settings know the
// number, so it stays.

#include "core/shell/CommandTable.h"

#include <span>

namespace CytoscanCmd {
inline constexpr int Open = 32941;
} // namespace CytoscanCmd

std::span<const CommandInfo> cytoscanCommands();
