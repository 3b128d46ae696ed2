/*
 * Splits the program's joined arguments into a CommandLine: a "/x FILE" batch action, or just a
 * file name. Trailing blanks and one pair of surrounding quotes are removed from the file, and
 * actionCommand maps the action letter to a shell command number.
 */
#include "app/CommandLine.h"

#include "core/shell/ShellCommands.h"

namespace {
std::string unquoted(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Quotes are stripped only when both ends have one, so "a b" in quotes becomes a b, while a
    // lone leading quote stays.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}
} // namespace

CommandLine parseCommandLine(const std::string& text) {
    CommandLine cl;
    cl.text = text;
    if (text.empty()) return cl;
    // "/x FILE" is an action; a line like "/home/..." is an absolute file name.
    if (text[0] == '/' && text.size() >= 2 && (text.size() == 2 || text[2] == ' ')) {
        cl.batch = true;
        cl.action = text.size() > 1 ? text[1] : 0;
        // Example: /m "clip.dcs" gives action 'm' and file clip.dcs, while a bare /a gives action
        // 'a' and an empty file.
        cl.file = text.size() > 3 ? unquoted(text.substr(3)) : std::string();
    } else {
        cl.file = unquoted(text);
    }
    return cl;
}

int CommandLine::actionCommand() const {
    switch (action) {
    case 'a':
        return ShellCmd::ExportUncompressedAvi;
    case 'm':
        return ShellCmd::AmcWithoutDisplay;
    case 'P':
        return ShellCmd::Panoramic;
    default:
        return 0;
    }
}
