/*
 * Tests the subject and examination functions against a real database file, with the sqlite3
 * program reading and writing behind them. Subject ids are stored with underscores for blanks, and
 * texts are kept as data. Id searches are limited and ordered, and each character is matched as
 * itself. Starting an examination makes its folder, row, settings and working directory, with
 * folder names confined to the data folder. Failures leave no stale examination. Without a
 * database every operation is skipped. The fixture is DataFolderFixture under the name
 * SubjectQueries.
 */
#include "DbTestSupport.h"

#include "core/db/SubjectQueries.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/WorkingDirectory.h"

#include <filesystem>

namespace fs = std::filesystem;

using SubjectQueries = DataFolderFixture;

TEST_F(SubjectQueries, AddedSubjectIsStoredWithUnderscoresAndLoaded) {
    SubjectRecord added = addSubject(state, "Jane Doe 1");
    // "Jane Doe 1" becomes "Jane_Doe_1", and the subject becomes the current one.
    EXPECT_EQ(added.id, "Jane_Doe_1");
    EXPECT_TRUE(added.found);
    EXPECT_EQ(state.subjectId, "Jane_Doe_1");

    updateSubject(state, "Jane_Doe_1", "Jane", "Doe", "left hand");
    EXPECT_EQ(state.subjectName, "Jane Doe");
    // Saving details also sets lastused.
    EXPECT_EQ(sqliteTool(dbPath, "SELECT id, name, surname, comments, lastused IS NOT NULL FROM patients;"),
              "Jane_Doe_1|Jane|Doe|left hand|1\n");

    // Adding it again changes nothing and loads the existing subject.
    SubjectRecord again = addSubject(state, "Jane Doe 1");
    EXPECT_EQ(again.name, "Jane");
    // Still one row, and the earlier name is kept.
    EXPECT_EQ(sqliteTool(dbPath, "SELECT count(*), name FROM patients;"), "1|Jane\n");
}

TEST_F(SubjectQueries, HostileTextsAreStoredAsData) {
    const std::string id = "x');DROP_TABLE_patients;--";
    addSubject(state, id);
    updateSubject(state, id, "O'Neil", "\"; DELETE FROM exams;", "100%");
    // Quotes, semicolons, comment marks and '%' come back exactly as given.
    EXPECT_EQ(sqliteTool(dbPath, "SELECT id, name, surname, comments FROM patients;"),
              id + "|O'Neil|\"; DELETE FROM exams;|100%\n");
}

TEST_F(SubjectQueries, IdSearchListsRecentMatchesFirstAtMostThirty) {
    std::string sql;
    // Subjects ab0 to ab34 get lastused seconds 00 to 34, so ab34 is the most recent of them. zz
    // is later than all of them.
    for (int i = 0; i < 35; ++i)
        sql += "INSERT INTO patients (id, lastused) VALUES ('ab" + std::to_string(i) +
               "', '2020-01-01 00:00:" + (i < 10 ? "0" : "") + std::to_string(i) + "');";
    sql += "INSERT INTO patients (id, lastused) VALUES ('zz', '2030-01-01 00:00:00');";
    sqliteTool(dbPath, sql);

    std::vector<std::string> recent = findSubjectIds(state, "");
    // The empty search lists the 30 most recent ids, newest first.
    ASSERT_EQ(recent.size(), 30u);
    EXPECT_EQ(recent[0], "zz");
    EXPECT_EQ(recent[1], "ab34");

    std::vector<std::string> ab = findSubjectIds(state, "ab");
    ASSERT_EQ(ab.size(), 30u);
    EXPECT_EQ(ab.front(), "ab34");
    // ab34 down to ab5 is exactly 30 ids.
    EXPECT_EQ(ab.back(), "ab5");
    // "ab1" matches ab1 and ab10 to ab19: 11 ids.
    EXPECT_EQ(findSubjectIds(state, "ab1").size(), 11u);
    EXPECT_EQ(findSubjectIds(state, "z"), std::vector<std::string>{"zz"});
    EXPECT_TRUE(findSubjectIds(state, "q").empty());
    // Only the first 19 characters are taken.
    EXPECT_EQ(findSubjectIds(state, "zzzzzzzzzzzzzzzzzzzX"), std::vector<std::string>{});
    sqliteTool(dbPath, "INSERT INTO patients (id) VALUES ('abcdefghijklmnopqrstuvwxyz');");
    // The first 19 characters, "abcdefghijklmnopqrs", are a prefix of the stored id, so the tail
    // after them does not matter.
    EXPECT_EQ(findSubjectIds(state, "abcdefghijklmnopqrsXtail"),
              std::vector<std::string>{"abcdefghijklmnopqrstuvwxyz"});
}

TEST_F(SubjectQueries, IdSearchTakesEveryCharacterAsItself) {
    // "_" is how a blank is stored; neither it nor "%" may stand for other characters.
    for (const char* id : {"a_c", "abc", "a%c", "aXc", "a\\c"}) addSubject(state, id);
    const struct {
        const char* typed;
        std::vector<std::string> ids;
    } cases[] = {{"a_", {"a_c"}},   {"a c", {"a_c"}}, {"a%", {"a%c"}},
                 {"a\\", {"a\\c"}}, {"ab", {"abc"}},  {"%", {}}};
    for (const auto& c : cases) EXPECT_EQ(findSubjectIds(state, c.typed), c.ids) << c.typed;
}

TEST_F(SubjectQueries, LoadingAnotherSubjectLeavesNoExaminationOfTheFirst) {
    addSubject(state, "first");
    startExamination(state, "left", "");
    ASSERT_GE(state.examId, 0);
    loadSubject(state, "first"); // the same subject keeps its examination
    EXPECT_GE(state.examId, 0);
    addSubject(state, "second");
    EXPECT_EQ(state.subjectId, "second");
    // Changing to another subject clears the current exam and its folder.
    EXPECT_EQ(state.examId, -1);
    EXPECT_EQ(state.examFolder, "");
}

TEST_F(SubjectQueries, DetailsAreSavedOnlyForAnExistingSubject) {
    // Typed as the dialog shows it: with blanks.
    addSubject(state, "S 10");
    // "S 1" is stored as S_1, which does not exist, so nothing is written and S_10 stays current.
    SubjectRecord missing = updateSubject(state, "S 1", "Ann", "Lee", "");
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(state.subjectId, "S_10");
    EXPECT_EQ(sqliteTool(dbPath, "SELECT id, name FROM patients;"), "S_10|\n");
    SubjectRecord saved = updateSubject(state, "S 10", "Ann", "Lee", "");
    EXPECT_TRUE(saved.found);
    EXPECT_EQ(sqliteTool(dbPath, "SELECT id, name FROM patients;"), "S_10|Ann\n");
    EXPECT_EQ(state.subjectName, "Ann Lee");
}

TEST_F(SubjectQueries, MissingSubjectLoadsWithEmptyFields) {
    SubjectRecord s = loadSubject(state, "nobody");
    EXPECT_FALSE(s.found);
    EXPECT_EQ(state.subjectId, "nobody");
    EXPECT_TRUE(s.name.empty());
}

TEST_F(SubjectQueries, StartExaminationMakesFolderRowAndCurrentExam) {
    addSubject(state, "P 7");
    NewExamResult r = startExamination(state, "left ring", "first visit");
    EXPECT_TRUE(r.folderCreated);
    EXPECT_TRUE(r.inserted);
    // The folder is id, '-', site, with blanks turned into underscores. It becomes the record
    // folder, the stored recorddir setting and the working directory, which ends in '/'.
    EXPECT_EQ(state.examFolder, "P_7-left_ring");
    EXPECT_TRUE(fs::is_directory(dir.file("P_7-left_ring")));
    EXPECT_EQ(state.recordDir, dir.file("P_7-left_ring"));
    EXPECT_EQ(settings().getString("directories", "recorddir", ""), dir.file("P_7-left_ring"));
    EXPECT_EQ(getWorkingDirectory(), dir.file("P_7-left_ring") + "/");
    EXPECT_EQ(sqliteTool(dbPath, "SELECT id, patientid, site, comment, folder FROM exams;"),
              std::to_string(state.examId) + "|P_7|left ring|first visit|P_7-left_ring\n");
    // The log puts "ok" right after the path, with no blank.
    EXPECT_NE(logText().find("create new exams folder " + dir.file("P_7-left_ring") + "ok\n"),
              std::string::npos);

    // The same site again reuses the folder and enters a second examination.
    int32_t first = state.examId;
    NewExamResult again = startExamination(state, "left ring", "");
    // folderCreated is also true when the folder already exists.
    EXPECT_TRUE(again.folderCreated);
    EXPECT_GT(state.examId, first);
    EXPECT_EQ(listExams(state, "P_7").size(), 2u);
    EXPECT_NE(logText().find("examid=" + std::to_string(state.examId)), std::string::npos);
}

TEST_F(SubjectQueries, ExamFolderNameNeverLeavesTheDataFolder) {
    struct Case {
        std::string id, site, folder;
    } cases[] = {
        {"P1", "../../etc", "P1-.._.._etc"},
        {"..", "..", "..-.."},
        {"a/b", "c\\d", "a_b-c_d"},
        {"", "/", "-_"},
        {"x", std::string("t\tn\n") + char(1), "x-t_n__"},
    };
    for (const auto& c : cases) EXPECT_EQ(examFolderName(c.id, c.site), c.folder) << c.site;

    addSubject(state, "P1");
    startExamination(state, "../../escaped", "");
    EXPECT_TRUE(fs::is_directory(dir.file("P1-.._.._escaped")));
    // The new record folder sits directly inside the data folder.
    EXPECT_EQ(fs::path(state.recordDir).parent_path(), dir.path());
}

TEST_F(SubjectQueries, ExaminationIsEnteredWhenItsFolderCannotBeMade) {
    addSubject(state, "P2");
    // A file occupies the folder's name, so the folder cannot be made.
    writeFileText(dir.file("P2-arm"), "a file where the folder should go");
    NewExamResult r = startExamination(state, "arm", "");
    EXPECT_FALSE(r.folderCreated);
    EXPECT_TRUE(r.inserted);
    EXPECT_GE(state.examId, 0);
    EXPECT_NE(logText().find("create new exams folder " + dir.file("P2-arm") + "failed!\n"),
              std::string::npos);
}

TEST_F(SubjectQueries, FailedExamInsertLeavesNoExaminationCurrent) {
    addSubject(state, "P3");
    startExamination(state, "arm", "");
    ASSERT_GE(state.examId, 0);
    sqliteTool(dbPath, "DROP TABLE exams;");
    NewExamResult r = startExamination(state, "leg", "");
    EXPECT_FALSE(r.inserted);
    // After the failed insert no examination is current, not even the earlier one.
    EXPECT_EQ(state.examId, -1);
}

TEST_F(SubjectQueries, ExamsWindowListsSelectsAndOpensResults) {
    addSubject(state, "S");
    startExamination(state, "a", "c1");
    int32_t examA = state.examId;
    startExamination(state, "b", "c2");
    // Two results for exam a, the second with an empty result text.
    sqliteTool(dbPath, "INSERT INTO results (examid, created, filename, result) VALUES (" +
                           std::to_string(examA) + ", 'now', 'img1.cs1', 'r1'), (" + std::to_string(examA) +
                           ", 'now', 'img2.cs1', '');");

    std::vector<ExamRecord> exams = listExams(state, "S");
    ASSERT_EQ(exams.size(), 2u);
    EXPECT_EQ(exams[0].id, examA);
    EXPECT_EQ(exams[0].site, "a");
    EXPECT_EQ(exams[0].comment, "c1");
    EXPECT_EQ(exams[0].folder, "S-a");
    EXPECT_EQ(readExam(state, examA).site, "a");
    // An unknown exam id reads back with id -1.
    EXPECT_EQ(readExam(state, 9999).id, -1);

    selectExam(state, exams[0]);
    EXPECT_EQ(state.examId, examA);
    EXPECT_EQ(state.recordDir, dir.file("S-a"));
    std::vector<ResultRecord> results = listResults(state, examA);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].filename, "img1.cs1");
    EXPECT_EQ(results[0].result, "r1");
    // Result paths join the selected exam's record folder with each file name, in the listed
    // order.
    EXPECT_EQ(currentResultPaths(state),
              (std::vector<std::string>{dir.file("S-a") + "/img1.cs1", dir.file("S-a") + "/img2.cs1"}));

    clearSubject(state);
    EXPECT_EQ(state.examId, -1);
    EXPECT_TRUE(state.subjectId.empty());
    EXPECT_TRUE(state.examFolder.empty());
}

TEST(SubjectQueriesWithoutDatabase, EveryOperationIsSkipped) {
    TempDir dir;
    ProcessStateGuard guard;
    useTestSettings(dir);
    AppState state;
    EXPECT_TRUE(findSubjectIds(state, "").empty());
    // Without a database the id is still converted, but nothing is stored or listed and no
    // examination starts.
    EXPECT_EQ(addSubject(state, "a b").id, "a_b");
    EXPECT_FALSE(startExamination(state, "site", "").inserted);
    EXPECT_EQ(state.examId, -1);
    EXPECT_TRUE(listExams(state, "a_b").empty());
    EXPECT_TRUE(listResults(state, 1).empty());
}
