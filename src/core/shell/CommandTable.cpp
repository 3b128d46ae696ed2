/*
 * Collects the command tables that subsystems register from their own static objects into one
 * list. findCommand looks a command up by id with a linear search in registration order, so the
 * first table holding an id wins.
 */
#include "core/shell/CommandTable.h"

namespace {
std::vector<CommandTableEntry>& tables() {
    // A function-local static, so the list exists before any static registration object in another
    // file adds to it.
    static std::vector<CommandTableEntry> all;
    return all;
}
} // namespace

CommandTableRegistration::CommandTableRegistration(const char* subsystem,
                                                   std::span<const CommandInfo> table) {
    tables().push_back({subsystem, table});
}

const std::vector<CommandTableEntry>& commandTables() {
    return tables();
}

const CommandInfo* findCommand(int id) {
    // Each lookup walks every registered table.
    for (const CommandTableEntry& table : tables())
        for (const CommandInfo& command : table.commands)
            if (command.id == id) return &command;
    return nullptr;
}
