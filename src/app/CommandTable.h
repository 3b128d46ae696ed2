#pragma once
// What every command looks like to the user: its menu text, toolbar icon,
// accelerator and whether it shows a check.

#include <vector>

struct CommandInfo {
    int id;
    const char* text;     // menu text; "&" marks the mnemonic
    const char* icon;     // file name in the icons folder without ".svg", or null
    const char* shortcut; // QKeySequence text, or null
    bool checkable;
    const char* tip; // status-bar prompt
};

const std::vector<CommandInfo>& commandTable();
// The entry of `id`, or null when the command is unknown.
const CommandInfo* findCommand(int id);
