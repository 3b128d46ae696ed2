/*
 * Tests the document base that prefixes each file with a database record, across several
 * behaviours. A result row is kept per file in the results table, and only successful saves are
 * counted. The save path is proposed from the exam folder and the title. Records are read in both
 * layouts, and subject lines come from the stored tie. RecordDoc is the smallest subclass, a
 * record followed by one text. The fixture opens a database and makes subject S_1 (typed "S 1")
 * named Ann Lee with a "nail fold" examination current.
 */
#include "DbTestSupport.h"

#include "core/db/CdbDocument.h"
#include "core/db/SubjectQueries.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// A document whose file is the record followed by one text.
class RecordDoc : public CdbDocument {
public:
    std::string payload = "data";
    std::string defaultExtension() const override { return ".tst"; }
    // The record comes first and the payload second, in the same order for storing and loading, so
    // a load reads the fields back as they were written.
    void Serialize(Archive& ar) override {
        serializeDbRecord(ar);
        if (ar.isStoring())
            ar << payload;
        else
            ar >> payload;
    }
};

struct CdbDocumentTest : DataFolderFixture {
    void SetUp() override {
        DataFolderFixture::SetUp();
        addSubject(state, "S 1");
        updateSubject(state, "S_1", "Ann", "Lee", "");
        startExamination(state, "nail fold", "");
    }
    // Sets up a quiet document tied to the fixture's state with a title, which proposedSavePath
    // turns into the file name.
    void init(RecordDoc& doc, const std::string& title) {
        doc.quiet = true;
        doc.setAppState(&state);
        doc.OnNewDocument();
        doc.SetTitle(title);
    }
    // sqlite3 prints one line per row as "examid|filename|result".
    std::string resultRows() { return sqliteTool(dbPath, "SELECT examid, filename, result FROM results;"); }
};
} // namespace

TEST_F(CdbDocumentTest, SavingTwiceKeepsOneResultRowPerFile) {
    RecordDoc doc;
    doc.quiet = true;
    doc.setAppState(&state);
    std::string path = doc.proposedSavePath();
    // After setAppState and proposedSavePath, the document carries the current subject and exam
    // and this installation's text as its creator.
    EXPECT_EQ(doc.linked, 1);
    EXPECT_EQ(doc.subjectId, "S_1");
    EXPECT_EQ(doc.examId, state.examId);
    EXPECT_EQ(doc.createdBy, CdbDocument::installationText());

    doc.resultText = "count=12";
    path = state.dataFolder + state.examFolder + "/first.tst";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    std::string exam = std::to_string(state.examId);
    // The row stores the file name only, not the folder.
    EXPECT_EQ(resultRows(), exam + "|first.tst|count=12\n");
    EXPECT_EQ(doc.saveCount, 1);
    EXPECT_EQ(doc.savedBy, CdbDocument::installationText());

    doc.resultText = "count=13";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // A second save updates the same row instead of adding one.
    EXPECT_EQ(resultRows(), exam + "|first.tst|count=13\n");
    // An empty result text leaves the row's text alone.
    doc.resultText.clear();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(resultRows(), exam + "|first.tst|count=13\n");
    // The save with an empty result text still counts, making three.
    EXPECT_EQ(doc.saveCount, 3);

    // The tie stays with the document when the shell moves on.
    startExamination(state, "other", "");
    ASSERT_TRUE(doc.OnSaveDocument(state.dataFolder + "moved.tst"));
    // The row gets the exam stored in the document, not the examination current in the shell.
    EXPECT_EQ(sqliteTool(dbPath, "SELECT examid FROM results WHERE filename='moved.tst';"), exam + "\n");
}

TEST_F(CdbDocumentTest, DocumentSavedWithoutSubjectGetsNoRowAndStaysUntied) {
    clearSubject(state);
    RecordDoc doc;
    init(doc, "loose");
    doc.resultText = "x";
    ASSERT_TRUE(doc.OnSaveDocument(dir.file("loose.tst")));
    // With no subject, the document stays untied, gets exam id -1 and no result row, but the file
    // is still written.
    EXPECT_EQ(doc.linked, 0);
    EXPECT_EQ(doc.examId, -1);
    EXPECT_TRUE(doc.subjectId.empty());
    EXPECT_EQ(resultRows(), "");
    EXPECT_TRUE(fs::exists(dir.file("loose.tst")));

    // Without a database the file is still saved.
    AppState noDb;
    RecordDoc other;
    init(other, "x");
    other.setAppState(&noDb);
    // This AppState has no database open, and the save still succeeds.
    EXPECT_TRUE(other.OnSaveDocument(dir.file("nodb.tst")));
}

TEST_F(CdbDocumentTest, FailedWriteLeavesNoResultRowAndCountsNoSave) {
    RecordDoc doc;
    init(doc, "img");
    EXPECT_FALSE(doc.OnSaveDocument(dir.file("no/such/folder/img.tst")));
    EXPECT_EQ(resultRows(), "");
    // Written, but it cannot take the place of a folder of that name.
    std::filesystem::create_directory(dir.file("taken.tst"));
    // A folder already named taken.tst blocks the file.
    EXPECT_FALSE(doc.OnSaveDocument(dir.file("taken.tst")));
    EXPECT_EQ(resultRows(), "");
    // Neither failed write was counted; only the successful save below raises the count to 1.
    EXPECT_EQ(doc.saveCount, 0);
    ASSERT_TRUE(doc.OnSaveDocument(dir.file("img.tst")));
    EXPECT_EQ(doc.saveCount, 1);
}

TEST_F(CdbDocumentTest, ProposedPathIsTheExamFolderWithTheTitleAsFileName) {
    RecordDoc doc;
    init(doc, "Nail fold #2;x");
    // Blanks become underscores and the name ends at '#', so "Nail fold #2;x" gives "Nail_fold_"
    // inside the S_1-nail_fold folder.
    EXPECT_EQ(doc.proposedSavePath(), dir.file("S_1-nail_fold") + "/Nail_fold_.tst");

    struct Case {
        std::string title, name;
    } cases[] = {{"a b c", "a_b_c"}, {"a%b", "a"}, {"a;b", "a"}, {"../up", ".."}, {"x\\y", "x"}, {"#", ""}};
    for (const auto& c : cases) EXPECT_EQ(CdbDocument::fileNameFromTitle(c.title), c.name) << c.title;

    // No examination: just the file name; a document with a path proposes its path.
    clearSubject(state);
    RecordDoc loose;
    init(loose, "free text");
    // Without an examination, only the file name is proposed.
    EXPECT_EQ(loose.proposedSavePath(), "free_text.tst");
    ASSERT_TRUE(loose.OnSaveDocument(dir.file("kept.tst")));
    // Once saved, the document proposes its own path.
    EXPECT_EQ(loose.proposedSavePath(), dir.file("kept.tst"));
}

TEST_F(CdbDocumentTest, RecordLayoutAndTheFirstLayout) {
    RecordDoc doc;
    init(doc, "t");
    doc.tieToCurrentExam();
    doc.resultText = "r";
    doc.capturedBy = "Dr. X";
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        doc.serializeDbRecord(ar);
    }
    std::vector<uint8_t> expected;
    {
        Archive ar(expected, Archive::Mode::Store);
        // The record written for this document: a leading 2, then these fields, ending with the
        // creator's installation text and capturedBy.
        ar << int32_t(2) << int32_t(1) << std::string("S_1") << int32_t(state.examId) << std::string("")
           << std::string("r") << CdbDocument::installationText() << std::string("Dr. X");
    }
    EXPECT_EQ(bytes, expected);

    std::vector<uint8_t> first;
    {
        Archive ar(first, Archive::Mode::Store);
        // A first-layout record has a leading 1, followed by save count, subject, exam, one more
        // string and the result.
        ar << int32_t(1) << int32_t(5) << std::string("old") << int32_t(9) << std::string("by")
           << std::string("res");
    }
    RecordDoc loaded;
    Archive ar(first, Archive::Mode::Load);
    loaded.serializeDbRecord(ar);
    EXPECT_EQ(loaded.saveCount, 5);
    EXPECT_EQ(loaded.subjectId, "old");
    EXPECT_EQ(loaded.examId, 9);
    EXPECT_EQ(loaded.resultText, "res");
    EXPECT_EQ(loaded.linked, 1);
    // The first layout has no creator fields, so both get this placeholder.
    EXPECT_EQ(loaded.createdBy, "old file. unknown.");
    EXPECT_EQ(loaded.capturedBy, "old file. unknown.");
}

TEST_F(CdbDocumentTest, OpenedDocumentKeepsItsTieAndReportsItsSubject) {
    RecordDoc doc;
    init(doc, "t");
    doc.capturedBy = "Nurse";
    ASSERT_TRUE(doc.OnSaveDocument(dir.file("t.tst")));
    int32_t exam = state.examId;
    clearSubject(state);

    RecordDoc reopened;
    init(reopened, "");
    // Opening restores the tie from the file even though the shell has no subject now.
    ASSERT_TRUE(reopened.OnOpenDocument(dir.file("t.tst")));
    EXPECT_EQ(reopened.linked, 1);
    EXPECT_EQ(reopened.examId, exam);
    EXPECT_EQ(reopened.reportSubjectLines(),
              (std::vector<std::string>{"Subject:S_1 Ann Lee",
                                        "exam: " + std::to_string(exam) + "  Site: nail fold Copy: 1"}));
    EXPECT_EQ(reopened.capturedByLine(), "Captured by Nurse");
    EXPECT_EQ(reopened.subjectName(), "Ann Lee");

    reopened.subjectId = "ghost";
    // An id with no subject row reports NO SUBJECT, and subjectName falls back to the id.
    EXPECT_EQ(reopened.reportSubjectLines()[0], "Subject:ghost NO SUBJECT");
    EXPECT_EQ(reopened.subjectName(), "ghost");
    reopened.subjectId.clear();
    // An empty subject id gives no report lines and an empty name.
    EXPECT_TRUE(reopened.reportSubjectLines().empty());
    EXPECT_EQ(reopened.subjectName(), "");
    reopened.capturedBy.clear();
    EXPECT_EQ(reopened.capturedByLine(), "");

    // A file that cannot be read leaves a fresh record.
    writeFileText(dir.file("bad.tst"), "xx");
    EXPECT_FALSE(reopened.OnOpenDocument(dir.file("bad.tst")));
    // A failed open resets the record: untied, with exam id -1.
    EXPECT_EQ(reopened.linked, 0);
    EXPECT_EQ(reopened.examId, -1);
}
