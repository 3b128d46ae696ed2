#pragma once
// The subject and examination operations behind the Select Subject dialog, the
// New Exam dialog, the examinations window and Process Results. Each is one
// call that a dialog makes; every one is skipped (and returns its empty answer)
// while no database is open.

#include "core/db/AppState.h"

#include <cstdint>
#include <string>
#include <vector>

// The statements, shared with the command-line tool.
namespace SubjectSql {
inline constexpr const char* RecentIds = "SELECT id FROM patients ORDER BY lastused DESC limit 30;";
inline constexpr const char* MatchingIds =
    "SELECT id FROM patients WHERE id LIKE ? ESCAPE '\\' ORDER BY lastused DESC limit 30;";
inline constexpr const char* Subject = "SELECT * FROM patients WHERE id=?;";
inline constexpr const char* AllSubjects = "SELECT * FROM patients ORDER BY id;";
inline constexpr const char* AddSubject =
    "INSERT INTO patients ( id, lastused ) VALUES ( ?444, datetime('now') );";
inline constexpr const char* UpdateSubject = "UPDATE patients SET name=?111, surname=?222, comments=?333, "
                                             "lastused=datetime('now') WHERE id=?444;";
inline constexpr const char* TouchSubject = "UPDATE patients SET lastused=datetime('now') WHERE id=?111;";
inline constexpr const char* AddExam =
    "INSERT INTO exams ( patientid, created, site, comment, folder )VALUES ( "
    "?222, datetime('now'), ?444, ?555, ?666 );";
inline constexpr const char* LastRowId = "SELECT last_insert_rowid();";
inline constexpr const char* ExamsOfSubject = "SELECT * FROM exams WHERE patientid=?111;";
inline constexpr const char* Exam = "SELECT * FROM exams WHERE id=?111;";
inline constexpr const char* ResultsOfExam = "SELECT * FROM results WHERE examid=?111;";
} // namespace SubjectSql

// The longest ID text the search takes.
inline constexpr size_t MaxTypedIdLength = 19;

struct SubjectRecord {
    bool found = false;
    std::string id, name, surname, comments, lastUsed;
    // Name and surname joined by one blank.
    std::string displayName() const { return name + " " + surname; }
};

struct ExamRecord {
    int64_t id = -1;
    std::string patientId, created, site, comment, folder;
};

struct ResultRecord {
    int64_t id = -1;
    int64_t examId = -1;
    std::string created, filename, result;
};

// The ID list of the Select Subject dialog for what the user has typed so far:
// the 30 most recently used ids, or those beginning with the typed text (at most
// its first 19 characters, blanks taken as the underscores they are stored as;
// every character stands for itself). When exactly one id matches a non-empty
// text, the dialog loads that subject at once.
std::vector<std::string> findSubjectIds(const AppState& state, const std::string& typed);

// The subject's row; `found` false when there is none.
SubjectRecord readSubject(const AppState& state, const std::string& id);
// Makes `id` the current subject (its display name from its row, empty when it
// has none). Another subject than the current one leaves no examination current.
SubjectRecord loadSubject(AppState& state, const std::string& id);
// Blanks become underscores: the id as the database keeps it.
std::string normaliseSubjectId(const std::string& typed);
// "Add as new ID": inserts the id (an existing id stays as it is) and loads it.
SubjectRecord addSubject(AppState& state, const std::string& typed);
// "Save / Update Details" for the subject with the typed id (blanks become
// underscores), then it is loaded again. A typed id that no subject has is not
// saved: `found` is false and the current subject stays.
SubjectRecord updateSubject(AppState& state, const std::string& typed, const std::string& name,
                            const std::string& surname, const std::string& comments);
// Marks the subject as used now (before a new examination or the examinations window).
void touchSubject(const AppState& state, const std::string& id);
// No subject: the subject and examination are cleared.
void clearSubject(AppState& state);

// The examination folder name for a subject and site: subject id, "-", site;
// blanks, path separators and control characters become underscores, so the
// name is always one folder inside the data folder.
std::string examFolderName(const std::string& subjectId, const std::string& site);

struct NewExamResult {
    bool folderCreated = false; // the folder exists now (made or reused)
    bool inserted = false;      // the examination row was entered
};
// "Start New Examination" for the current subject: creates (or reuses) the
// examination folder, makes it the recording folder and the working directory,
// enters the examination row and makes it current. A folder that cannot be made
// is logged and the examination is still entered.
NewExamResult startExamination(AppState& state, const std::string& site, const std::string& comment);

// The examinations window.
std::vector<ExamRecord> listExams(const AppState& state, const std::string& subjectId);
ExamRecord readExam(const AppState& state, int64_t examId);
std::vector<ResultRecord> listResults(const AppState& state, int64_t examId);
// Selecting an examination makes it current and its folder the recording folder.
void selectExam(AppState& state, const ExamRecord& exam);
// The path of a result's file in the current examination's folder.
std::string resultFilePath(const AppState& state, const std::string& filename);
// Process Results: the files of the current examination's results, in row order.
std::vector<std::string> currentResultPaths(const AppState& state);
