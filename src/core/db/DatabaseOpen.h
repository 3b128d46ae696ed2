#pragma once
// Opening the data folder's database at start-up: finding it, creating its
// tables in a new file, upgrading an older file, and the info row.

#include "core/db/AppState.h"
#include "core/shell/UserPrompts.h"

#include <cstdint>
#include <string>

inline constexpr int DatabaseVersion = 2;
inline constexpr const char* DatabaseFileName = "tarn.db";

// Start-up: the path is "Settings"/"database"; when it is empty or the file is
// missing, the user picks a data folder (cancelling leaves the program without a
// database). Then as openDatabaseAt. Returns false only when an open failed.
bool openDataFolderDatabase(AppState& state, UserPrompts& prompts);

// Sets `databasePath` and `dataFolder` from `path` and opens it (creating the
// file when missing), then creates or upgrades the tables. A failure shows the
// database's error text through `prompts`, leaves `db` null and returns false;
// an empty path is no database and succeeds.
bool openDatabaseAt(AppState& state, const std::string& path, UserPrompts& prompts);

// Closes the connection (end of the run); the paths stay.
void closeDatabase(AppState& state);

// Creates the four tables and the info row in a database that has no "info"
// table, or upgrades one of version 1. Returns the database's version (after an
// upgrade), or -1 when it could not be read.
int prepareSchema(Database& db, const std::string& dataFolder);

// The info row.
struct DbInfo {
    bool found = false;
    int64_t version = 0;
    std::string tarnVersion;
    std::string created;
    std::string folder;
};
DbInfo readDbInfo(Database& db);

// The text of the Select Subject dialog's read-only box: the database path, then
// "\r\nVer:", "\r\nTarn:", "\r\nCreated:", "\r\nFolder:" each with its info column.
std::string dbInfoText(const AppState& state);
