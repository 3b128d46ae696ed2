#pragma once
// A window that takes commands: the main frame asks the active view first, and
// runs the command itself only when the view does not handle it.

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when this target handles `id`; then `enabled` and `checked` say how
    // the menu item and button show.
    virtual bool commandState(int id, bool& enabled, bool& checked) = 0;
    // Runs the command; false when this target does not handle it.
    virtual bool onCommand(int id) = 0;
};
