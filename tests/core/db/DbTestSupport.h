#pragma once
// Helpers of the database tests: the sqlite3 program as the independent reader
// and writer of our database files, and a data folder with an open database.

#include "core/db/AppState.h"
#include "core/db/DatabaseOpen.h"
#include "core/shell/Log.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Runs SQL through the sqlite3 program and returns its output ("|" between columns).
inline std::string sqliteTool(const std::string& dbPath, const std::string& sql) {
    RunResult r = runProgram("sqlite3", {dbPath, sql});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Answers the folder question with a given folder (or cancels) and keeps the messages.
class ScriptedPrompts : public DefaultPrompts {
public:
    std::optional<std::string> folder;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string&) override {
        folderTitles.push_back(title);
        return folder;
    }
    std::vector<std::string> folderTitles;
};

// A temporary data folder with settings and log inside, and an open database.
struct DataFolderFixture : ::testing::Test {
    TempDir dir;
    AppState state;
    DefaultPrompts prompts;
    ProcessStateGuard guard;
    std::string dbPath;

    void SetUp() override {
        useTestSettings(dir);
        enableLog(true);
        dbPath = dir.file("tarn.db");
        ASSERT_TRUE(openDatabaseAt(state, dbPath, prompts));
    }
    std::string logText() const { return readFileText(dir.file("orvalis.log")); }
};
