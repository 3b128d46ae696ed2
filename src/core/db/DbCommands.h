#pragma once
// The subject and examination commands.

#include "core/shell/CommandTable.h"

#include <span>

namespace DbCmd {
inline constexpr int SelectSubject = 32982;
inline constexpr int ViewExams = 33051;
inline constexpr int ProcessResults = 32956;
} // namespace DbCmd

std::span<const CommandInfo> dbCommands();
