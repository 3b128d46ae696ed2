/*
 * Finds, opens and prepares the data folder's SQLite database for the application state.
 * openDataFolderDatabase takes the path from the settings or asks for a folder, then calls
 * openDatabaseAt. openDatabaseAt opens the file and calls prepareSchema, which creates the tables
 * and the info row in a new file or upgrades an older one. readDbInfo and dbInfoText read the info
 * row back.
 */
#include "core/db/DatabaseOpen.h"

#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/Version.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Column order matters: readDbInfo reads info by position, and save paths read exams' folder as
// column 5.
const char* const CreateStatements[] = {
    "create table info ( dbversion INTEGER, tarnversion TEXT, created TEXT, folder TEXT );",
    "create table patients ( id TEXT PRIMARY KEY, name TEXT, surname TEXT, comments TEXT, lastused TEXT );",
    "create table exams ( id integer primary key, patientid TEXT, created TEXT, site TEXT, comment TEXT, "
    "folder "
    "TEXT );",
    "create table results ( id integer primary key, examid integer, created TEXT, filename TEXT, result TEXT "
    ");",
};

// The folder of a path, with the trailing separator; empty for a bare file name.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // "/data/tarn.db" gives "/data/"; "tarn.db" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool failOpen(AppState& state, const std::string& error, UserPrompts& prompts) {
    logPrintf("opendb failed\n");
    prompts.message(error, UserPrompts::Icon::Error);
    // The connection is dropped so the state never keeps a half-opened database; returning false
    // lets callers return this call directly.
    state.db.reset();
    return false;
}

std::string versionText() {
    char text[32];
    std::snprintf(text, sizeof text, "%02i.%02i.%02i.%02i", VersionNumbers[0], VersionNumbers[1],
                  VersionNumbers[2], VersionNumbers[3]);
    return text;
}

void createSchema(Database& db, const std::string& dataFolder) {
    for (const char* sql : CreateStatements) {
        logPrintf("%s\n", sql);
        // Failures are logged by execute; prepareSchema judges the outcome by reading the info row
        // back.
        db.execute(sql);
    }
    // The folder is bound: a data folder's name may hold quotes.
    const char* insert = "insert into info ( dbversion, tarnversion, created, folder ) values ( ?1, ?2, "
                         "datetime('now'), ?3 );";
    logPrintf("%s\n", insert);
    Statement st(db, insert);
    st.bind(1, DatabaseVersion).bind(2, versionText()).bind(3, dataFolder);
    if (!st.run()) logPrintf("%s\n", db.errorText().c_str());
}
} // namespace

bool openDataFolderDatabase(AppState& state, UserPrompts& prompts) {
    std::string path = settings().getString("Settings", "database", "");
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) {
        const std::string start;
        auto folder = prompts.chooseFolder("Open or create a new data folder\ncurrently " + start, start);
        // A cancelled or empty choice leaves the path empty. That empty path is still saved, so
        // the next start asks again.
        path.clear();
        if (folder && !folder->empty()) {
            path = *folder;
            if (path.back() != '/') path += '/';
            path += DatabaseFileName;
        }
        settings().setString("Settings", "database", path);
        logPrintf("choose db=%s\n", path.c_str());
    }
    return openDatabaseAt(state, path, prompts);
}

bool openDatabaseAt(AppState& state, const std::string& path, UserPrompts& prompts) {
    // The old connection is closed first, so any failure below leaves no database open.
    state.db.reset();
    state.databasePath = path;
    state.dataFolder = folderOf(path);
    // An empty path means no data folder: the call succeeds with no database.
    if (path.empty()) return true;

    logPrintf("opening db=%s folder=%s\n", path.c_str(), state.dataFolder.c_str());
    std::string error;
    state.db = Database::open(path, error);
    if (!state.db) return failOpen(state, error, prompts);

    // The first read shows whether the file is a database at all.
    bool hasInfo = false;
    {
        Statement probe(*state.db, "SELECT name FROM sqlite_master WHERE type='table' AND name='info';");
        hasInfo = probe.step();
        if (probe.failed()) return failOpen(state, state.db->errorText(), prompts);
    }
    // A new file whose tables cannot be made is no use; an old one without its info row still is.
    if (prepareSchema(*state.db, state.dataFolder) < 0 && !hasInfo)
        return failOpen(state, state.db->errorText(), prompts);
    return true;
}

int prepareSchema(Database& db, const std::string& dataFolder) {
    bool hasInfo = false;
    {
        Statement probe(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='info';");
        hasInfo = probe.step();
        if (probe.failed()) return -1;
    }
    // Without an info table the file is treated as new. The return value is then the version just
    // written, or -1.
    if (!hasInfo) {
        createSchema(db, dataFolder);
        DbInfo created = readDbInfo(db);
        return created.found ? int(created.version) : -1;
    }
    DbInfo info = readDbInfo(db);
    if (!info.found) {
        logPrintf("error getting db version\n");
        return -1;
    }
    logPrintf("open db version=%i\n", int(info.version));
    // A newer database is used as it is and only logged.
    if (info.version > DatabaseVersion) {
        logPrintf("thisdb version=%i\n", DatabaseVersion);
    } else if (info.version < DatabaseVersion) {
        logPrintf("add lastused col\n");
        // Adds the patients' lastused column and moves version 1 to 2, then reads the version back
        // to report what the file now holds.
        db.execute("ALTER TABLE patients ADD COLUMN lastused TEXT;");
        logPrintf("update dbversion=2\n");
        db.execute("UPDATE info SET dbversion=2 WHERE dbversion=1;");
        info = readDbInfo(db);
    }
    return int(info.version);
}

DbInfo readDbInfo(Database& db) {
    DbInfo info;
    Statement st(db, "SELECT * FROM info;");
    // Only the first info row is read; with no row, found stays false.
    if (st.step()) {
        info.found = true;
        info.version = st.columnInt(0);
        info.tarnVersion = st.columnText(1);
        info.created = st.columnText(2);
        info.folder = st.columnText(3);
    }
    return info;
}

std::string dbInfoText(const AppState& state) {
    std::string text = state.databasePath;
    if (!state.db) return text;
    DbInfo info = readDbInfo(*state.db);
    // The fields are separated by "\r\n"; without a database only the path is returned.
    text += "\r\nVer:" + std::to_string(info.version) + "\r\nTarn:" + info.tarnVersion +
            "\r\nCreated:" + info.created + "\r\nFolder:" + info.folder;
    logPrintf("dbinfo=%s\n", text.c_str());
    return text;
}

void closeDatabase(AppState& state) {
    // Resetting the pointer closes the connection through ~Database.
    state.db.reset();
}
