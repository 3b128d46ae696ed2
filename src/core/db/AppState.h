#pragma once
// What the shell keeps for the whole run: the data folder's database and the
// current subject and examination. Documents read the current subject and
// examination from here when they are first saved; the subject dialogs and the
// examinations window change it only through the operations of
// core/db/SubjectQueries.h.
//
// Ownership: the one AppState owns the database connection.

#include "core/db/Database.h"

#include <cstdint>
#include <memory>
#include <string>

struct AppState {
    std::string databasePath;     // full path of the open database file; empty when none is open
    std::unique_ptr<Database> db; // open connection or null
    std::string dataFolder;       // folder that holds the database, ending with '/'
    std::string subjectId;        // current subject; empty = none
    std::string subjectName;      // name and surname joined by one blank
    int32_t examId = -1;          // row id of the current examination; -1 = none
    std::string examFolder;       // the examination's folder name inside the data folder
    std::string recordDir;        // "directories"/"recorddir": where recordings and timed saves go

    bool hasDatabase() const { return db != nullptr; }
    bool hasSubject() const { return !subjectId.empty(); }
    bool hasExam() const { return hasSubject() && examId >= 0; }
    // dataFolder + examFolder, without a trailing separator; empty without an examination folder.
    std::string examFolderPath() const;
};

// The one application state of the program.
AppState& appState();

// Reads `recordDir` from the settings (start-up).
void loadRecordDir(AppState& state);
// Makes `folder` the recording folder and saves it to the settings.
void setRecordDir(AppState& state, const std::string& folder);
