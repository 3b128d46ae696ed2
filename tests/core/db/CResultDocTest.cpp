/*
 * Tests a result table document: how rows of texts and numbers fill cells through column
 * definitions, how a selection becomes tab-separated text, and how pixel positions map to columns
 * and rows. Also covers CSV export, saving and loading in two file layouts, and loads of damaged
 * files. The fixture gives every test a quiet document with settings in a temporary folder, the
 * title Results1 and the four Columns.
 */
#include "DbTestSupport.h"

#include "core/db/CResultDoc.h"
#include "core/db/SubjectQueries.h"

#include <random>

namespace {
// As the expectations below read them, the first field is the cell index a column shows. The
// fourth is its width in characters, the fifth the field width of a number and the last its
// decimals. So density prints 12.346 as "  12.35": seven characters with two decimals. In these
// tests the first two columns take a row's two texts and the later ones its numbers in order.
const ColumnDefinition Columns[] = {
    {0, 0, "file", 12, 0, 0},
    {1, 0, "note", 6, 0, 0},
    {2, 7, "density", 8, 7, 2},
    {3, 0, "count", 6, 0, 0},
};

struct CResultDocTest : ::testing::Test {
    TempDir dir;
    ProcessStateGuard guard;
    AppState state;
    CResultDoc doc;
    void SetUp() override {
        useTestSettings(dir);
        doc.quiet = true;
        doc.setAppState(&state);
        doc.OnNewDocument();
        doc.SetTitle("Results1");
        doc.setColumns(4, Columns);
    }
    // Collects one row's cell texts in column order through cellText.
    std::vector<std::string> cells(size_t row) {
        std::vector<std::string> out;
        for (size_t c = 0; c < doc.columns.size(); ++c) out.push_back(doc.cellText(row, c));
        return out;
    }
};

// Records the hint of every update, so the test can see one notification per added row.
struct RecordingView : DocumentView {
    std::vector<long> hints;
    void OnUpdate(DocumentView*, long hint, void*) override { hints.push_back(hint); }
};
} // namespace

TEST_F(CResultDocTest, AddRowFormatsNumbersByColumn) {
    RecordingView view;
    doc.AddView(&view);
    // 12.346 rounds to "  12.35". -1.005, held in binary just above -1.005, prints as "  -1.00".
    // count has field width 0 and shows 1e6 as "1000000".
    doc.addRow({"a.cs1", "first", {12.346, 3}});
    doc.addRow({"b.cs1", "", {-1.005, 1e6}});
    doc.addRow({"c.cs1", "short", {}}); // too few numbers: empty cells
    EXPECT_EQ(cells(0), (std::vector<std::string>{"a.cs1", "first", "  12.35", "3"}));
    EXPECT_EQ(cells(1), (std::vector<std::string>{"b.cs1", "", "  -1.00", "1000000"}));
    EXPECT_EQ(cells(2), (std::vector<std::string>{"c.cs1", "short", "", ""}));
    EXPECT_EQ(doc.rowCount, 3);
    EXPECT_EQ(doc.columnCount, 4);
    EXPECT_TRUE(doc.IsModified());
    // Each of the three addRow calls notified the view with hint 1.
    EXPECT_EQ(view.hints, (std::vector<long>{1, 1, 1}));
    // The view is a local that dies before the fixture's document, so it is detached first.
    doc.RemoveView(&view);
}

TEST_F(CResultDocTest, ColumnsShowTheCellOfTheirIndex) {
    CResultDoc swapped;
    const ColumnDefinition defs[] = {{3, 0, "name", 5, 0, 0}, {0, 0, "n2", 5, 0, 0}, {1, 0, "v", 5, 4, 1}};
    swapped.setColumns(3, defs);
    swapped.addRow({"x", "y", {2.25}});
    // Values land at the column's index. Column 0 (index 3) puts "x" in texts[3], column 1 (index
    // 0) puts "y" in texts[0], and column 2 (index 1) puts 2.25, width 4 with one decimal, as "
    // 2.2" in texts[1]. texts[2] belongs to no column and stays empty.
    EXPECT_EQ(swapped.rows[0]->texts, (std::vector<std::string>{"y", " 2.2", "", "x"}));
    EXPECT_EQ(swapped.cellText(0, 0), "x");
    EXPECT_EQ(swapped.cellText(0, 2), " 2.2");
    // A row past the end gives an empty text.
    EXPECT_EQ(swapped.cellText(5, 0), "");
}

TEST_F(CResultDocTest, SelectionCopiesDefinedColumnsAsTabText) {
    doc.addRow({"a", "b", {1, 2}});
    doc.addRow({"c", "d", {3, 4}});
    EXPECT_EQ(doc.selectionText(), "");
    // A CellSelection is read as first column, first row, last column, last row. So {2,1,9,1}
    // covers row 1 from column 2 on, and each copied row ends in "\r\n".
    struct Case {
        CellSelection selection;
        std::string text;
    } cases[] = {
        {{0, 0, 1, 1}, "a\tb\r\nc\td\r\n"},
        {{2, 1, 9, 1}, "   3.00\t4\r\n"},   // columns past the last one are left out
        {{1, 1, 0, 0}, "a\tb\r\nc\td\r\n"}, // dragged backwards
        {{3, 0, 3, 7}, "2\r\n4\r\n"},       // rows past the last one are left out
    };
    for (const auto& c : cases) {
        doc.selection = c.selection;
        EXPECT_EQ(doc.selectionText(), c.text);
    }
}

TEST_F(CResultDocTest, MouseMapsToColumnsAndRows) {
    // With 10-pixel characters, the column widths of 12, 6, 8 and 6 put edges at x 120, 180, 260
    // and 320. So 259 is still column 2, and 5000 lies past all of them and gives the last column.
    // For rows, y 25 gives row 0 and y 45 row 1, one 20-pixel line apart. y 900 lies below both
    // rows and gives the last one.
    doc.charWidth = 10;
    doc.lineHeight = 20;
    doc.addRow({"a", "b", {1, 2}});
    doc.addRow({"a", "b", {1, 2}});
    EXPECT_EQ(doc.columnAt(0), 0);
    EXPECT_EQ(doc.columnAt(119), 0);
    EXPECT_EQ(doc.columnAt(120), 1);
    EXPECT_EQ(doc.columnAt(259), 2);
    EXPECT_EQ(doc.columnAt(5000), 3);
    EXPECT_EQ(doc.rowAt(25), 0);
    EXPECT_EQ(doc.rowAt(45), 1);
    EXPECT_EQ(doc.rowAt(900), 1);
}

TEST_F(CResultDocTest, CsvExportHoldsTitlesRowsAndTheSubject) {
    state.subjectId = "S1";
    state.examId = 4;
    doc.addRow({"a.cs1", "n", {1.5, 2}});
    doc.savedBy = "Orvalis test";
    // The subject and exam are copied from the app state into the document, and csvText appends
    // them after the rows.
    doc.tieToCurrentExam();
    // Every title and row line ends with a comma after its last cell, while the subject and exam
    // lines do not. Density keeps its padded text "   1.50".
    EXPECT_EQ(doc.csvText(), "file,note,density,count,\n"
                             "a.cs1,n,   1.50,2,\n"
                             "Subject ID,S1\n"
                             "Exam ID,4\n"
                             "Orvalis test\n");
    // Stands in for the save dialog: it records the proposed name and answers with that name
    // inside the temporary folder.
    struct SaveAs : DefaultPrompts {
        std::string folder, proposed;
        std::optional<std::string> chooseSaveFile(const std::string&, const std::string&,
                                                  const std::string& path) override {
            proposed = path;
            return folder + "/" + path;
        }
    } prompts;
    prompts.folder = dir.path().string();
    ASSERT_TRUE(doc.exportCsv(prompts));
    // The proposed name is the document title plus ".csv".
    EXPECT_EQ(prompts.proposed, "Results1.csv");
    EXPECT_EQ(readFileText(dir.file("Results1.csv")), doc.csvText());
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(doc.writeCsv(dir.file("no/folder/x.csv")));
}

TEST_F(CResultDocTest, FileRoundTripInBothLayouts) {
    doc.addRow({"a", "b", {1, 2}});
    doc.resultText = "r";
    ASSERT_TRUE(doc.OnSaveDocument(dir.file("t.rst")));

    CResultDoc loaded;
    loaded.quiet = true;
    ASSERT_TRUE(loaded.OnOpenDocument(dir.file("t.rst")));
    EXPECT_EQ(loaded.columns.size(), 4u);
    EXPECT_EQ(loaded.columns[2]->title, "density");
    EXPECT_EQ(loaded.columns[2]->secondIndex, 7);
    EXPECT_EQ(loaded.columns[2]->fieldWidth, 7);
    EXPECT_EQ(loaded.columnCount, 4);
    EXPECT_EQ(loaded.rowCount, 1);
    EXPECT_EQ(loaded.cellText(0, 2), "   1.00");
    EXPECT_EQ(loaded.resultText, "r");
    // One save has been counted, and loading restores that count.
    EXPECT_EQ(loaded.saveCount, 1);
    EXPECT_EQ(loaded.linked, 1);

    // Saving again writes the same bytes apart from the save count.
    ASSERT_TRUE(loaded.OnSaveDocument(dir.file("u.rst")));
    std::vector<uint8_t> a = readFileBytes(dir.file("t.rst")), b = readFileBytes(dir.file("u.rst"));
    ASSERT_EQ(a.size(), b.size());
    // Same size but different bytes: only the save count differs between the two files.
    EXPECT_NE(a, b);

    // The first layout: the column count in place of the marker, and no record.
    std::vector<uint8_t> old;
    {
        // Columns, then the int32 4 and uint16 1, then rows, with no database record written.
        Archive ar(old, Archive::Mode::Store);
        ar.writeObjectList(doc.columns);
        ar << int32_t(4) << uint16_t(1);
        ar.writeObjectList(doc.rows);
    }
    writeFileBytes(dir.file("old.rst"), old);
    CResultDoc first;
    first.quiet = true;
    ASSERT_TRUE(first.OnOpenDocument(dir.file("old.rst")));
    EXPECT_EQ(first.columnCount, 4);
    EXPECT_EQ(first.rowCount, 1);
    EXPECT_EQ(first.cellText(0, 0), "a");
    // A file without a record loads untied, with exam id -1.
    EXPECT_EQ(first.linked, 0);
    EXPECT_EQ(first.examId, -1);
}

TEST_F(CResultDocTest, BadFilesFailWithoutCrashing) {
    std::vector<uint8_t> absurd;
    {
        Archive ar(absurd, Archive::Mode::Store);
        // A column count far beyond the bytes that follow, with nothing after it.
        ar.writeCount(0x7FFFFFFF); // columns
    }
    std::vector<uint8_t> absurdRows;
    {
        Archive ar(absurdRows, Archive::Mode::Store);
        ar.writeObjectList(doc.columns);
        ar << int32_t(4) << uint16_t(1);
        // Valid columns, then a row count of 0xFFFFFFF0 with no rows behind it.
        ar.writeCount(0xFFFFFFF0u);
    }
    std::vector<uint8_t> nullColumn;
    {
        Archive ar(nullColumn, Archive::Mode::Store);
        ar.writeCount(1);
        // A column list of one entry whose object is null.
        ar.writeObject(nullptr);
    }
    for (const auto* bytes : {&absurd, &absurdRows, &nullColumn}) {
        writeFileBytes(dir.file("bad.rst"), *bytes);
        CResultDoc bad;
        bad.quiet = true;
        EXPECT_FALSE(bad.OnOpenDocument(dir.file("bad.rst")));
        // A failed load leaves neither columns nor rows behind.
        EXPECT_TRUE(bad.columns.empty());
        EXPECT_TRUE(bad.rows.empty());
    }

    // Every truncation and random damage of a good file either loads or fails cleanly.
    doc.addRow({"a", "b", {1, 2}});
    doc.addRow({"c", "d", {3, 4}});
    ASSERT_TRUE(doc.OnSaveDocument(dir.file("good.rst")));
    std::vector<uint8_t> good = readFileBytes(dir.file("good.rst"));
    std::mt19937 rng(7);
    // The first good.size() runs truncate the file to 0 through size-1 bytes. The next 300 runs
    // each overwrite three random bytes. Seed 7 makes the damage the same on every run.
    for (size_t i = 0; i < good.size() + 300; ++i) {
        std::vector<uint8_t> damaged = good;
        if (i < good.size())
            damaged.resize(i);
        else
            for (int k = 0; k < 3; ++k) damaged[rng() % damaged.size()] = uint8_t(rng());
        writeFileBytes(dir.file("bad.rst"), damaged);
        CResultDoc bad;
        bad.quiet = true;
        // When a damaged file still loads, every cell, a 100 by 100 selection past the table and
        // the CSV text are all produced to show that none of them crashes.
        if (bad.OnOpenDocument(dir.file("bad.rst"))) {
            for (size_t r = 0; r < bad.rows.size(); ++r)
                for (size_t c = 0; c < bad.columns.size(); ++c) bad.cellText(r, c);
            bad.selection = CellSelection{0, 0, 100, 100};
            bad.selectionText();
            bad.csvText();
        }
    }
}
