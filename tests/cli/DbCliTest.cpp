#include "support/TestSupport.h"

#include "core/db/CResultDoc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

std::string sqliteTool(const std::string& db, const std::string& sql) {
    RunResult r = runProgram("sqlite3", {db, sql});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// A data folder made the way the program makes it, filled through the sqlite3 program.
struct DbCli : ::testing::Test {
    TempDir home;
    std::string folder;
    void SetUp() override {
        folder = home.path().string();
        ASSERT_EQ(runCli({"db", folder, "subjects"}, folder).exitCode, 1); // no database yet
        sqliteTool(home.file("tarn.db"),
                   "create table info ( dbversion INTEGER, tarnversion TEXT, created TEXT, folder TEXT );"
                   "create table patients ( id TEXT PRIMARY KEY, name TEXT, surname TEXT, comments TEXT, "
                   "lastused TEXT );"
                   "create table exams ( id integer primary key, patientid TEXT, created TEXT, site TEXT, "
                   "comment TEXT, folder TEXT );"
                   "create table results ( id integer primary key, examid integer, created TEXT, filename "
                   "TEXT, result TEXT );"
                   "insert into info values (2, '04.54.00.00', '2024-01-01 00:00:00', 'x');"
                   "insert into patients values ('P''1', 'Ann', 'Lee', NULL, '2024-01-02 00:00:00');"
                   "insert into patients values ('Q2', 'Bo', 'Ek', 'c', '2024-01-03 00:00:00');"
                   "insert into exams values (7, 'P''1', '2024-01-02 10:00:00', 'arm', '', 'P''1-arm');"
                   "insert into results values (1, 7, '2024-01-02 10:05:00', 'a.cs1', 'n=3');");
    }
};

TEST_F(DbCli, ListsRowsKeyedByColumnName) {
    RunResult subjects = runCli({"db", folder, "subjects"}, folder);
    ASSERT_EQ(subjects.exitCode, 0) << subjects.err;
    nlohmann::json s = subjects.json();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]["id"], "P'1");
    EXPECT_EQ(s[0]["surname"], "Lee");
    EXPECT_TRUE(s[0]["comments"].is_null());
    EXPECT_EQ(s[1]["lastused"], "2024-01-03 00:00:00");

    RunResult exams = runCli({"db", folder, "exams", "P'1"}, folder);
    ASSERT_EQ(exams.exitCode, 0) << exams.err;
    EXPECT_EQ(exams.json(),
              nlohmann::json::parse(R"([{"id":7,"patientid":"P'1","created":"2024-01-02 10:00:00",
        "site":"arm","comment":"","folder":"P'1-arm"}])"));
    EXPECT_EQ(runCli({"db", folder, "exams", "' OR 1=1 --"}, folder).json(), nlohmann::json::array());

    RunResult results = runCli({"db", folder, "results", "7"}, folder);
    ASSERT_EQ(results.exitCode, 0) << results.err;
    EXPECT_EQ(results.json()[0]["filename"], "a.cs1");
    EXPECT_EQ(results.json()[0]["examid"], 7);
    EXPECT_EQ(runCli({"db", folder, "results", "8"}, folder).json(), nlohmann::json::array());
}

TEST_F(DbCli, WrongArgumentsAndBadDatabases) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"db", folder}, 2},
        {{"db", folder, "patients"}, 2},
        {{"db", folder, "exams"}, 2},
        {{"db", folder, "results", "7x"}, 2},
        {{"db", folder, "results", ""}, 2},
        {{"db", folder, "subjects", "extra"}, 2},
        {{"db", home.file("nowhere"), "subjects"}, 1},
    };
    for (const auto& c : cases) {
        RunResult r = runCli(c.args, folder);
        EXPECT_EQ(r.exitCode, c.exitCode) << testing::PrintToString(c.args) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    writeFileText(home.file("tarn.db"), std::string(2048, 'z'));
    RunResult corrupt = runCli({"db", folder, "subjects"}, folder);
    EXPECT_EQ(corrupt.exitCode, 1);
    EXPECT_NE(corrupt.err.find("file is not a database"), std::string::npos);
}

TEST(ResultsInfo, DescribesColumnsRowsAndRecord) {
    TempDir home;
    CResultDoc doc;
    doc.quiet = true;
    const ColumnDefinition defs[] = {{0, 0, "file", 10, 0, 0}, {1, 0, "note", 5, 0, 0}, {2, 0, "d", 8, 7, 2}};
    doc.setColumns(3, defs);
    doc.addRow({"a.cs1", "x", {12.346}});
    doc.resultText = "summary";
    ASSERT_TRUE(doc.OnSaveDocument(home.file("r.rst")));

    RunResult r = runCli({"info", home.file("r.rst")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["kind"], "results");
    EXPECT_EQ(j["columns"][2],
              nlohmann::json::parse(R"({"column":2,"title":"d","width":8,"fieldWidth":7,"precision":2})"));
    EXPECT_EQ(j["rows"], nlohmann::json::parse(R"([["a.cs1","x","  12.35"]])"));
    EXPECT_EQ(j["db"]["resultText"], "summary");
    EXPECT_EQ(j["db"]["saveCount"], 1);
    EXPECT_EQ(j["db"]["examId"], -1);

    std::vector<uint8_t> bytes = readFileBytes(home.file("r.rst"));
    bytes.resize(bytes.size() / 2);
    writeFileBytes(home.file("cut.rst"), bytes);
    RunResult cut = runCli({"info", home.file("cut.rst")}, home.path());
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_TRUE(cut.out.empty());
}

} // namespace
