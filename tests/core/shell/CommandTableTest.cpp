// The command tables of all subsystems, seen through the one registry.
#include "core/shell/CommandTable.h"
#include "core/analysis/ImageCommands.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/db/DbCommands.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/shell/ShellCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// Across every registered table, subsystem names, command ids and command names must each be
// unique. Each command needs a non-empty text and tip, and findCommand must return the table's own
// entry. An id of 1 belongs to no command.
TEST(CommandTable, EveryCommandHasOneEntryWithAName) {
    std::map<int, std::string> ids;
    std::map<std::string, int> names;
    std::set<std::string> subsystems;
    for (const CommandTableEntry& table : commandTables()) {
        EXPECT_TRUE(subsystems.insert(table.subsystem).second) << table.subsystem << " registered twice";
        for (const CommandInfo& c : table.commands) {
            EXPECT_TRUE(ids.emplace(c.id, table.subsystem).second)
                << c.id << " twice, again in " << table.subsystem;
            EXPECT_TRUE(names.emplace(c.name, c.id).second) << c.name << " twice";
            EXPECT_TRUE(c.text && *c.text) << c.name;
            EXPECT_TRUE(c.tip && *c.tip) << c.name;
            EXPECT_EQ(findCommand(c.id), &c) << c.name;
        }
    }
    // These subsystems must all be among those registered.
    for (const char* expected : {"shell", "subjects", "image", "dimensions", "video", "cytoscan"})
        EXPECT_TRUE(subsystems.count(expected)) << expected;
    EXPECT_EQ(findCommand(1), nullptr);
}

// Commands from different subsystems are all found through the one findCommand, with their menu
// text and owner.
TEST(CommandTable, SubsystemsShareTheRegistry) {
    struct Case {
        int id;
        const char* text;
        CommandOwner owner;
    };
    const Case cases[] = {
        {ShellCmd::FileSave, "&Save", CommandOwner::Document},
        {ShellCmd::WindowCascade, "&Cascade", CommandOwner::Frame},
        {ImageCmd::ZoomIn, "&Zoom In", CommandOwner::View},
        {ImageCmd::PaletteCommands[5], "&Multicolour", CommandOwner::Document},
        {DimCmd::DeleteDim, "&Delete", CommandOwner::Document},
        {DbCmd::SelectSubject, "&Select Subject...", CommandOwner::Frame},
    };
    for (const Case& c : cases) {
        const CommandInfo* info = findCommand(c.id);
        ASSERT_NE(info, nullptr) << c.text;
        EXPECT_STREQ(info->text, c.text);
        EXPECT_EQ(info->owner, c.owner) << c.text;
    }
    // Every filter the command-line tool knows is a menu command too.
    for (const FilterCommandInfo& f : filterCommands()) EXPECT_NE(findCommand(f.id), nullptr) << f.cliName;
}
