/*
 * Ties documents to a subject and examination and mirrors each saved file as a row of the results
 * table. A save first ties the document through tieToCurrentExam. The derived document's Serialize
 * then writes the record via serializeDbRecord, which counts the save. Finally recordResult
 * inserts or updates the row keyed by examination id and file name.
 */
#include "core/db/CdbDocument.h"

#include "core/db/SubjectQueries.h"
#include "core/shell/Log.h"
#include "core/shell/Version.h"

#include <algorithm>

namespace {
// Parameters are bound by their numbers in the methods below, so these numbers and the bind calls
// must agree.
const char* const SelectExamOfSubject = "SELECT * FROM exams WHERE patientid=?111 AND id=?222;";
const char* const SelectResult = "SELECT * FROM results WHERE examid=?111 AND filename=?222;";
const char* const InsertResult =
    "INSERT INTO results ( examid, created, filename, result ) VALUES ( ?111, datetime('now'), ?333, ?444 );";
const char* const UpdateResult =
    "UPDATE results SET result=?111,created=datetime('now') WHERE examid=?222 AND "
    "filename=?333;";
} // namespace

std::string CdbDocument::installationText() {
    return std::string("Orvalis ") + VersionText;
}

void CdbDocument::resetDbRecord() {
    saveCount = 0;
    subjectId.clear();
    examId = -1;
    savedBy.clear();
    resultText.clear();
    linked = 0;
    createdBy.clear();
    capturedBy.clear();
}

bool CdbDocument::OnNewDocument() {
    resetDbRecord();
    return Document::OnNewDocument();
}

bool CdbDocument::OnOpenDocument(const std::string& path) {
    resetDbRecord();
    // The record is reset again after a failed load, so a partly read record is not left behind.
    if (Document::OnOpenDocument(path)) return true;
    resetDbRecord();
    return false;
}

bool CdbDocument::OnSaveDocument(const std::string& path) {
    // The tie goes into the file, so it is made before writing; the row is
    // written only for a file that now exists.
    tieToCurrentExam();
    savedBy = installationText();
    // The count goes up as the record is written; a save that fails counts nothing.
    const int32_t countBefore = saveCount;
    if (!Document::OnSaveDocument(path)) {
        saveCount = countBefore;
        return false;
    }
    recordResult(path);
    return true;
}

bool CdbDocument::tieToCurrentExam() {
    // Once tied, and every loaded document is tied, the document never moves to another subject or
    // examination.
    if (linked) return true;
    const AppState& app = state();
    if (!app.hasExam()) return false;
    subjectId = app.subjectId;
    examId = app.examId;
    linked = 1;
    createdBy = installationText();
    return true;
}

std::string CdbDocument::fileNameFromTitle(const std::string& title) {
    std::string name = title;
    std::replace(name.begin(), name.end(), ' ', '_');
    // Blanks are replaced first, so the blank in the stop set never matches: "Run 2 #b" becomes
    // "Run_2_#b", then "Run_2_".
    return name.substr(0, name.find_first_of(" #%;/\\"));
}

std::string CdbDocument::proposedSavePath() {
    if (!GetPathName().empty()) return GetPathName();
    tieToCurrentExam();
    const AppState& app = state();
    std::string folder;
    if (app.db && !subjectId.empty() && examId >= 0) {
        Statement st(*app.db, SelectExamOfSubject);
        st.bind(111, subjectId).bind(222, examId);
        // Column 5 of exams is its folder, following the table's creation order.
        if (st.step()) folder = st.columnText(5);
    }
    const std::string fileName = fileNameFromTitle(GetTitle()) + defaultExtension();
    if (folder.empty()) return fileName;
    // dataFolder ends with '/', giving paths such as "/data/" + "E3" + "/" + "Run_2.rst".
    return app.dataFolder + folder + "/" + fileName;
}

bool CdbDocument::recordResult(const std::string& path) {
    tieToCurrentExam();
    AppState& app = state();
    if (!app.db || subjectId.empty() || examId < 0) return false;
    // Only the file name is kept. A path without '/' gives npos + 1 = 0 and is used whole.
    const std::string fileName = path.substr(path.find_last_of('/') + 1);

    bool exists = false;
    {
        Statement st(*app.db, SelectResult);
        st.bind(111, examId).bind(222, fileName);
        exists = st.step();
        // A failed lookup stops here rather than insert a second row for the same file.
        if (st.failed()) return false;
    }
    if (!exists) {
        Statement st(*app.db, InsertResult);
        st.bind(111, examId).bind(333, fileName).bind(444, resultText);
        return st.run();
    }
    // An empty result text never overwrites an existing row's text or timestamp.
    if (resultText.empty()) return true;
    Statement st(*app.db, UpdateResult);
    st.bind(111, resultText).bind(222, examId).bind(333, fileName);
    return st.run();
}

void CdbDocument::serializeDbRecord(Archive& ar) {
    if (ar.isStoring()) {
        // The count goes up before writing, so the stored count includes this save.
        ++saveCount;
        ar << RecordVersion << saveCount << subjectId << examId << savedBy << resultText << createdBy
           << capturedBy;
        return;
    }
    int32_t version = 0;
    ar >> version >> saveCount >> subjectId >> examId >> savedBy >> resultText;
    if (version >= 2) {
        ar >> createdBy >> capturedBy;
    } else {
        // Records older than version 2 carry no creator fields.
        createdBy = OldFileText;
        capturedBy = OldFileText;
    }
    // A loaded record counts as tied, so tieToCurrentExam keeps the file's own subject and
    // examination.
    linked = 1;
}

std::vector<std::string> CdbDocument::reportSubjectLines() const {
    const AppState& app = state();
    if (subjectId.empty() || !app.db) return {};
    SubjectRecord subject = readSubject(app, subjectId);
    ExamRecord exam = readExam(app, examId);
    std::string examLine =
        "exam: " + std::to_string(examId) + "  Site: " + exam.site + " Copy: " + std::to_string(saveCount);
    // The exam line shows saveCount as the copy number.
    return {"Subject:" + subjectId + " " + (subject.found ? subject.displayName() : "NO SUBJECT"), examLine};
}

std::string CdbDocument::subjectName() const {
    if (subjectId.empty()) return {};
    if (!state().db) return subjectId;
    SubjectRecord subject = readSubject(state(), subjectId);
    // Without a matching subject row the id is shown instead.
    return subject.found ? subject.displayName() : subjectId;
}

std::string CdbDocument::capturedByLine() const {
    return capturedBy.empty() ? "" : "Captured by " + capturedBy;
}
