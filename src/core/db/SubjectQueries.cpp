/*
 * Reads and writes the patients, exams and results tables through SubjectSql statements, and keeps
 * the current subject and examination in AppState. loadSubject is where the current subject is
 * set, and it drops the current examination when the subject changes; addSubject and updateSubject
 * both end by calling it. startExamination and selectExam set examId and examFolder.
 * resultFilePath and currentResultPaths build paths from dataFolder plus that examFolder.
 * startExamination uses state.subjectId, so a subject should be loaded before an examination is
 * started.
 */
#include "core/db/SubjectQueries.h"

#include "core/settings/WorkingDirectory.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::vector<std::string> findSubjectIds(const AppState& state, const std::string& typed) {
    std::vector<std::string> ids;
    if (!state.db) return ids;
    // Truncation comes before normalising, so at most 19 typed characters reach the query, blanks
    // included.
    const std::string text = normaliseSubjectId(typed.substr(0, MaxTypedIdLength));
    Statement st(*state.db, text.empty() ? SubjectSql::RecentIds : SubjectSql::MatchingIds);
    if (!text.empty()) {
        // LIKE's wildcards and its escape character are matched as themselves.
        std::string pattern;
        // Example: typed "a_1" becomes the pattern "a\_1%", which matches ids beginning with
        // exactly "a_1" and not "ab1".
        for (char c : text) {
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += c;
        }
        // The trailing % makes it a prefix match; MatchingIds has one unnumbered parameter, bound
        // at index 1.
        st.bind(1, pattern + "%");
    }
    while (st.step()) ids.push_back(st.columnText(0));
    return ids;
}

SubjectRecord readSubject(const AppState& state, const std::string& id) {
    SubjectRecord subject;
    subject.id = id;
    if (!state.db) return subject;
    Statement st(*state.db, SubjectSql::Subject);
    st.bind(1, id);
    // Columns are read by position from SELECT *, so 1 to 4 must stay name, surname, comments and
    // lastused in the table's order.
    if (st.step()) {
        subject.found = true;
        subject.name = st.columnText(1);
        subject.surname = st.columnText(2);
        subject.comments = st.columnText(3);
        subject.lastUsed = st.columnText(4);
    }
    return subject;
}

SubjectRecord loadSubject(AppState& state, const std::string& id) {
    SubjectRecord subject = readSubject(state, id);
    // The old id is compared before it is overwritten, so reloading the same subject keeps its
    // examination.
    if (id != state.subjectId) {
        // The examination belongs to the subject that was current.
        state.examId = -1;
        state.examFolder.clear();
    }
    state.subjectId = id;
    // With no row, name and surname are empty and the display name is a single blank.
    state.subjectName = subject.displayName();
    return subject;
}

std::string normaliseSubjectId(const std::string& typed) {
    std::string id = typed;
    std::replace(id.begin(), id.end(), ' ', '_');
    return id;
}

SubjectRecord addSubject(AppState& state, const std::string& typed) {
    std::string id = normaliseSubjectId(typed);
    if (state.db) {
        Statement st(*state.db, SubjectSql::AddSubject);
        // The id goes to ?444, the numbered parameter in AddSubject.
        st.bind(444, id);
        st.run(); // an existing id fails the insert, which is what we want
    }
    return loadSubject(state, id);
}

SubjectRecord updateSubject(AppState& state, const std::string& typed, const std::string& name,
                            const std::string& surname, const std::string& comments) {
    const std::string id = normaliseSubjectId(typed);
    if (state.db) {
        // Reading first lets an unknown id return its unfound record without touching state; the
        // UPDATE alone would simply change no row.
        SubjectRecord existing = readSubject(state, id);
        if (!existing.found) return existing;
        Statement st(*state.db, SubjectSql::UpdateSubject);
        // The numbers match the ?111 to ?444 parameters of UpdateSubject.
        st.bind(111, name).bind(222, surname).bind(333, comments).bind(444, id);
        st.run();
    }
    return loadSubject(state, id);
}

void touchSubject(const AppState& state, const std::string& id) {
    if (!state.db) return;
    Statement st(*state.db, SubjectSql::TouchSubject);
    st.bind(111, id);
    st.run();
}

void clearSubject(AppState& state) {
    state.subjectId.clear();
    state.subjectName.clear();
    state.examFolder.clear();
    state.examId = -1;
}

std::string examFolderName(const std::string& subjectId, const std::string& site) {
    std::string name = subjectId + "-" + site;
    for (char& c : name)
        if (c == ' ' || c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // Always holds "-", so never "." or ".."; with no separator left it is one folder.
    return name;
}

NewExamResult startExamination(AppState& state, const std::string& site, const std::string& comment) {
    NewExamResult result;
    if (!state.db) return result;

    // examFolder is set before the folder is made, so it stays set even when creation fails.
    state.examFolder = examFolderName(state.subjectId, site);
    const std::string folder = state.dataFolder + state.examFolder;
    logPrintf("create new exams folder %s", folder.c_str());
    std::error_code ec;
    fs::create_directory(folder, ec);
    // create_directory reports an existing folder without an error, so is_directory decides
    // whether a made or reused folder is there.
    result.folderCreated = !ec && fs::is_directory(folder, ec);
    logPrintf(result.folderCreated ? "ok\n" : "failed!\n");

    setRecordDir(state, folder);
    // The working directory gets a trailing slash; the recording folder does not.
    saveWorkingDirectory(folder + "/");

    Statement insert(*state.db, SubjectSql::AddExam);
    // Parameters follow AddExam's numbering; the database fills created with the current time.
    insert.bind(222, state.subjectId).bind(444, site).bind(555, comment).bind(666, state.examFolder);
    result.inserted = insert.run();
    state.examId = -1;
    if (result.inserted) {
        // The row id of the insert just made; a failed insert leaves no examination current.
        Statement last(*state.db, SubjectSql::LastRowId);
        // The row id is narrowed to 32 bits for examId.
        if (last.step()) state.examId = int32_t(last.columnInt(0));
    } else {
        logPrintf("%s\n", state.db->errorText().c_str());
    }
    logPrintf("examid=%i", state.examId);
    return result;
}

namespace {
// Columns by position from SELECT * on exams: id, patientid, created, site, comment, folder.
ExamRecord examFrom(const Statement& st) {
    ExamRecord exam;
    exam.id = st.columnInt(0);
    exam.patientId = st.columnText(1);
    exam.created = st.columnText(2);
    exam.site = st.columnText(3);
    exam.comment = st.columnText(4);
    exam.folder = st.columnText(5);
    return exam;
}
} // namespace

std::vector<ExamRecord> listExams(const AppState& state, const std::string& subjectId) {
    std::vector<ExamRecord> exams;
    if (!state.db) return exams;
    Statement st(*state.db, SubjectSql::ExamsOfSubject);
    st.bind(111, subjectId);
    while (st.step()) exams.push_back(examFrom(st));
    return exams;
}

ExamRecord readExam(const AppState& state, int64_t examId) {
    if (!state.db) return {};
    Statement st(*state.db, SubjectSql::Exam);
    st.bind(111, examId);
    // An unknown id gives a default ExamRecord, whose id is -1.
    return st.step() ? examFrom(st) : ExamRecord{};
}

std::vector<ResultRecord> listResults(const AppState& state, int64_t examId) {
    std::vector<ResultRecord> results;
    if (!state.db) return results;
    Statement st(*state.db, SubjectSql::ResultsOfExam);
    st.bind(111, examId);
    while (st.step()) {
        // emplace_back returns the new element, which is then filled in place from the columns in
        // table order.
        ResultRecord& r = results.emplace_back();
        r.id = st.columnInt(0);
        r.examId = st.columnInt(1);
        r.created = st.columnText(2);
        r.filename = st.columnText(3);
        r.result = st.columnText(4);
    }
    return results;
}

void selectExam(AppState& state, const ExamRecord& exam) {
    // Unlike loadSubject, this leaves the current subject unchanged and does not check that the
    // examination belongs to it.
    state.examId = int32_t(exam.id);
    state.examFolder = exam.folder;
    setRecordDir(state, state.dataFolder + state.examFolder);
}

std::string resultFilePath(const AppState& state, const std::string& filename) {
    // A slash is put between the examination folder and the file name.
    return state.dataFolder + state.examFolder + "/" + filename;
}

std::vector<std::string> currentResultPaths(const AppState& state) {
    std::vector<std::string> paths;
    // Uses the current examId; the order is whatever ResultsOfExam returns, since it has no ORDER
    // BY.
    for (const ResultRecord& r : listResults(state, state.examId))
        paths.push_back(resultFilePath(state, r.filename));
    return paths;
}
