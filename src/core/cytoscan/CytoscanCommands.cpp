/*
 * Registers the Cytoscan open command, owned by the frame, in a table under "cytoscan" during
 * static initialisation, and returns that table on request.
 */
#include "core/cytoscan/CytoscanCommands.h"

namespace {
constexpr CommandInfo Table[] = {
    {CytoscanCmd::Open, "Open", "Open C&ytoscan file...", nullptr, nullptr, false,
     "Import a Cytoscan recording", CommandOwner::Frame},
};

const CommandTableRegistration registration("cytoscan", Table);
} // namespace

std::span<const CommandInfo> cytoscanCommands() {
    return Table;
}
