#pragma once
// The commands the menus, toolbars and accelerators send, as one registry over
// the command tables of the subsystems (ShellCommands, DbCommands,
// ImageCommands, DimensionCommands, ...). Each table is a constant array in its
// subsystem's folder that registers itself here; nothing else spells a command
// number. A new subsystem adds its table in one file pair and nothing else.

#include <span>
#include <vector>

// Who answers a command when the main frame routes it: the active view, its
// document, or the frame itself.
enum class CommandOwner { Frame, Document, View };

struct CommandInfo {
    int id;               // the number other programs and settings know
    const char* name;     // the constant's name, for logs and documentation
    const char* text;     // menu text; "&" marks the mnemonic
    const char* icon;     // file name in the icons folder without ".svg", or null
    const char* shortcut; // key sequence text ("Ctrl+S", "F12"), or null
    bool checkable;       // the menu item and button show a check
    const char* tip;      // status-bar prompt
    CommandOwner owner;
};

// A table registers itself from a static object in its own file.
struct CommandTableRegistration {
    CommandTableRegistration(const char* subsystem, std::span<const CommandInfo> table);
};

struct CommandTableEntry {
    const char* subsystem;
    std::span<const CommandInfo> commands;
};
const std::vector<CommandTableEntry>& commandTables();

// The entry of `id` in any table, or null when the command is unknown.
const CommandInfo* findCommand(int id);
