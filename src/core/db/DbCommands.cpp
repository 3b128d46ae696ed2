/*
 * Lists the three subject and examination commands, each with its id, name, menu text and
 * description, all owned by the frame. The table is registered under "subjects" when the program
 * starts, and dbCommands returns the same table.
 */
#include "core/db/DbCommands.h"

namespace {
using enum CommandOwner;
using namespace DbCmd;

constexpr CommandInfo Table[] = {
    {SelectSubject, "SelectSubject", "&Select Subject...", nullptr, nullptr, false,
     "Select or add a subject and start an examination", Frame},
    {ViewExams, "ViewExams", "&View Exams", nullptr, nullptr, false,
     "Show the examinations of the subject and their results", Frame},
    {ProcessResults, "ProcessResults", "&Process Results", nullptr, nullptr, false,
     "Open every image result of the examination", Frame},
};

const CommandTableRegistration registration("subjects", Table);
} // namespace

std::span<const CommandInfo> dbCommands() {
    return Table;
}
