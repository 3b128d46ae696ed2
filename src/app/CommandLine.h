#pragma once
// The program's command line: a file to open, or "/x FILE" to run action x on
// that file without dialogs.

#include <string>

struct CommandLine {
    std::string text;   // as written to the log
    std::string file;   // the document to open; empty when none
    char action = 0;    // the letter after "/", 0 without one
    bool batch = false; // the line started with "/"

    // The command number the action letter posts, 0 for none.
    int actionCommand() const;
    // "/a" closes the program once its export has run.
    bool closesAfterAction() const { return action == 'a'; }
};

// `text` is the arguments after the program name, joined by blanks. An action
// is "/", one letter and a blank; other lines starting with "/" are file names.
CommandLine parseCommandLine(const std::string& text);
