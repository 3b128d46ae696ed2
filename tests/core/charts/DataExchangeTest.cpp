// Exports are read back by Python's csv and struct modules, and binary imports
// read files that Python's struct module wrote.

#include "ChartTestSupport.h"

#include "core/charts/DataExchange.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>

namespace {

// Interpreter that runPython starts. These tests need Python 3 at this path.
const char* const Python = "/usr/bin/python3";

// Prints the rows of a delimited file as JSON lists of strings. argv[2] is the column delimiter
// code: 0 tab, 1 comma, 2 semicolon, 3 space.
const char* const ReadCsv = R"(
import csv, json, sys
path, delimiter = sys.argv[1], {'0': '\t', '1': ',', '2': ';', '3': ' '}[sys.argv[2]]
with open(path, newline='') as f:
    print(json.dumps([row for row in csv.reader(f, delimiter=delimiter)]))
)";

// Unpacks the whole file as repeated records of the struct layout in argv[2] and prints them as
// JSON lists.
const char* const ReadStruct = R"(
import json, struct, sys
with open(sys.argv[1], 'rb') as f:
    data = f.read()
print(json.dumps([list(row) for row in struct.iter_unpack(sys.argv[2], data)]))
)";

// Writes the values after argv[2] in byte order layout[0], with the type letter repeated once per
// value. Values are parsed as floats for f and d and as integers otherwise.
const char* const WriteStruct = R"(
import struct, sys
path, layout = sys.argv[1], sys.argv[2]
values = [float(v) if layout[-1] in 'fd' else int(v) for v in sys.argv[3:]]
with open(path, 'wb') as f:
    f.write(struct.pack(layout[0] + layout[1:] * len(values), *values))
)";

// Runs a script with -c and its arguments. A non-zero exit fails the test with the script's error
// output, and empty output gives a null JSON value.
nlohmann::json runPython(const char* script, const std::vector<std::string>& args) {
    std::vector<std::string> all{"-c", script};
    all.insert(all.end(), args.begin(), args.end());
    RunResult r = runProgram(Python, all);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out.empty() ? nlohmann::json() : nlohmann::json::parse(r.out);
}

struct Exchange : ChartFixture {
    std::unique_ptr<ZRTrace> a, b, scan;
    void SetUp() override {
        ChartFixture::SetUp();
        // The quotes in the name exercise the header text. x runs from 1.0 s in steps of 0.5, and
        // a scaled y is raw times 2 plus 1.
        a = doubleTrace({1.25, -2.5, 3.125}, "a \"quoted\"");
        a->xStep = 0.5;
        a->startMs = 1000;
        a->yFactor = 2;
        a->yZero = 1;
        a->xUnits = "s";
        a->yUnits = "mV";
        // b holds two samples, 7 and -8, and expectedRows takes their x values as 0 and 1.
        b = std::make_unique<ZRTrace>(3, 2); // 2-byte integers
        b->vector->set(0, 7);
        b->vector->set(1, -8);
        b->name = "b";
        scan = std::make_unique<C2DTrace>();
        scan->vector = std::make_unique<CArrayVect1>(2);
        scan->vector->resize(2);
        scan->vector->set(0, 100, 0), scan->vector->set(0, 255, 1), scan->vector->set(1, 10, 1);
        // p1 is the full scale the grey-level export divides by.
        static_cast<C2DTrace&>(*scan).p1 = 512;
        scan->name = "scan";
    }
    // a covers samples 0 to 3 and b covers 0 to 2, so b runs out one row before a.
    std::vector<ExportSource> sources() { return {{a.get(), {0, 3}}, {b.get(), {0, 2}}}; }
};

// The values each export row should hold (nullopt for an empty field).
std::vector<std::vector<std::optional<double>>> expectedRows(const DataExchangeFormat& f) {
    // A scaled value is raw times factor plus zero, so a's 1.25 becomes 3.5.
    auto y = [&](double raw, double factor, double zero) { return f.yScaled ? raw * factor + zero : raw; };
    std::vector<std::vector<std::optional<double>>> rows;
    const double aRaw[] = {1.25, -2.5, 3.125}, bRaw[] = {7, -8};
    for (int r = 0; r < 3; ++r) {
        std::vector<std::optional<double>> row;
        if (f.xScaled) row.push_back(1.0 + 0.5 * r);
        row.push_back(y(aRaw[r], 2, 1));
        // b has no third sample, so both its fields in row 2 are empty.
        if (f.xScaled) row.push_back(r < 2 ? std::optional<double>(r) : std::nullopt);
        row.push_back(r < 2 ? std::optional<double>(y(bRaw[r], 1, 0)) : std::nullopt);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(Exchange, EveryTextLayoutReadsBackWithPythonsCsv) {
    struct Case {
        int format, precision, col, row, headers, xScaled, yScaled;
    } cases[] = {
        {1, 0, 1, 0, 0, 0, 0}, {1, 3, 0, 2, 1, 1, 1}, {0, 4, 2, 1, 1, 0, 1},
        {2, 5, 3, 0, 0, 1, 0}, {1, 2, 1, 2, 1, 1, 1}, {0, 6, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DataExchangeFormat f;
        f.format = c.format, f.precision = c.precision, f.colDelimiter = c.col, f.rowDelimiter = c.row;
        f.headers = c.headers, f.xScaled = c.xScaled, f.yScaled = c.yScaled;
        std::string error;
        ASSERT_TRUE(writeExport(dir.file("e.txt"), sources(), f, error)) << error;
        nlohmann::json rows = runPython(ReadCsv, {dir.file("e.txt"), std::to_string(c.col)});
        const auto expected = expectedRows(f);
        const std::string what = "format " + std::to_string(c.format) + " col " + std::to_string(c.col) +
                                 " row " + std::to_string(c.row);
        ASSERT_EQ(rows.size(), expected.size() + size_t(c.headers)) << what;
        if (c.headers) {
            const std::vector<std::string> titles = rows[0];
            // Header cells replace the name's double quotes with single ones, then add x and the
            // units as the scaling asks.
            EXPECT_EQ(titles.front(), c.xScaled   ? "a 'quoted' x (s)"
                                      : c.yScaled ? "a 'quoted' (mV)"
                                                  : "a 'quoted'");
            EXPECT_EQ(titles.size(), expected[0].size()) << what;
        }
        // Rounding of the number format: half a unit of its last digit.
        const double tolerance = c.format == 1 ? 0.5 * std::pow(10.0, -c.precision) : 1e-3;
        for (size_t r = 0; r < expected.size(); ++r) {
            const std::vector<std::string> fields = rows[r + size_t(c.headers)];
            ASSERT_EQ(fields.size(), expected[r].size()) << what << " row " << r;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (!expected[r][i]) {
                    EXPECT_EQ(fields[i], "") << what;
                    continue;
                }
                // The fixed format compares absolutely. E and g compare relative to the value, so
                // 3.5 may be off by 0.0035.
                EXPECT_NEAR(std::strtod(fields[i].c_str(), nullptr), *expected[r][i],
                            tolerance * std::max(1.0, c.format == 1 ? 1.0 : std::fabs(*expected[r][i])))
                    << what << " row " << r << " column " << i << ": " << fields[i];
            }
        }
    }
}

TEST_F(Exchange, NumberFormatsAndDelimitersAreTheCodesGiven) {
    DataExchangeFormat f;
    // The defaults are format 1 and precision 0. Format 2 gives one more significant digit than
    // the precision, so 3 becomes %.4g.
    EXPECT_EQ(f.numberFormat(), "%.0f");
    f.format = 0, f.precision = 3;
    EXPECT_EQ(f.numberFormat(), "%.3E");
    f.format = 2;
    EXPECT_EQ(f.numberFormat(), "%.4g");
    f.colDelimiter = 4, f.rowDelimiter = 3;
    // With one column and row code 3, the values 7 and -8 stand together. Column code 2 then ends
    // each value with a semicolon.
    EXPECT_EQ(exportText({{b.get(), {0, 2}}}, f), "7-8");
    f.colDelimiter = 2;
    EXPECT_EQ(exportText({{b.get(), {0, 2}}}, f), "7;-8;");
    f.rowDelimiter = 4;
    EXPECT_EQ(exportText({{b.get(), {1, 2}}}, f), "-8");
}

TEST_F(Exchange, TwoDimensionalTracesGiveAColumnPerValue) {
    DataExchangeFormat f;
    f.colDelimiter = 1, f.rowDelimiter = 2;
    f.zScaled = 2; // grey levels with full scale p1 = 512
    // Each row is one first index of the scan. Grey levels are value times 256 / 512, truncated:
    // 100 gives 50, 255 gives 127 and 10 gives 5.
    EXPECT_EQ(exportText({{scan.get(), {0, 2}}}, f), "50,127\n0,5\n");
    f.zScaled = 0;
    EXPECT_EQ(exportText({{scan.get(), {0, 2}}}, f), "100,255\n0,10\n");
}

TEST_F(Exchange, BinaryExportReadsBackWithPythonsStruct) {
    DataExchangeFormat f;
    f.binary = 1;
    for (int swap : {0, 1}) {
        for (int scaled : {0, 1}) {
            f.swapBytes = swap, f.xScaled = scaled, f.yScaled = scaled;
            std::string error;
            ASSERT_TRUE(writeExport(dir.file("e.bin"), sources(), f, error)) << error;
            const std::string order = swap ? ">" : "<";
            // Raw: a as double, b as 2-byte integer; scaled: x and y of each as doubles.
            const std::string layout = order + (scaled ? "dddd" : "dh");
            nlohmann::json rows = runPython(ReadStruct, {dir.file("e.bin"), layout});
            const auto expected = expectedRows(f);
            ASSERT_EQ(rows.size(), 3u);
            for (size_t r = 0; r < 3; ++r)
                for (size_t i = 0; i < expected[r].size(); ++i)
                    EXPECT_DOUBLE_EQ(rows[r][i].get<double>(), expected[r][i].value_or(0.0))
                        << "swap " << swap << " scaled " << scaled << " row " << r << " column " << i;
        }
    }
}

TEST_F(Exchange, BinaryImportReadsEveryDataTypeInEitherByteOrder) {
    // Each entry pairs an importBinary type code with the struct letter Python writes it with,
    // using values at the edges of the type's range where it has them.
    struct Type {
        int code;
        char layout;
        std::vector<std::string> values;
    } types[] = {
        {1, 'b', {"-128", "5", "127"}},           {2, 'B', {"0", "200", "255"}},
        {3, 'h', {"-32768", "1234", "32767"}},    {4, 'H', {"65535", "258", "0"}},
        {5, 'i', {"-2147483648", "70000", "-1"}}, {6, 'I', {"4294967295", "16909060", "0"}},
        {7, 'f', {"-1.5", "3.25", "1e10"}},       {8, 'd', {"-1e-300", "2.5", "1e300"}},
    };
    for (const Type& t : types) {
        for (bool bigEndian : {false, true}) {
            const std::string path = dir.file("in.bin");
            std::vector<std::string> args{path, std::string(bigEndian ? ">" : "<") + t.layout};
            args.insert(args.end(), t.values.begin(), t.values.end());
            runPython(WriteStruct, args);
            BinaryImport s;
            s.typeCode = t.code;
            s.swapBytes = bigEndian;
            ImportOutcome out = importBinary(path, s);
            ASSERT_EQ(out.error, "") << t.code;
            ASSERT_EQ(out.traces.size(), 1u);
            const ZRTrace& trace = *out.traces[0];
            // The trace takes the file name without its extension.
            EXPECT_EQ(trace.name, "in");
            EXPECT_EQ(dataTypeCode(*trace.vector), t.code);
            ASSERT_EQ(trace.size(), 3u) << t.code;
            for (uint32_t i = 0; i < 3; ++i)
                EXPECT_DOUBLE_EQ(trace.vector->getDouble(i),
                                 t.code == 7 ? double(std::strtof(t.values[i].c_str(), nullptr))
                                             : std::strtod(t.values[i].c_str(), nullptr))
                    << "type " << t.code << (bigEndian ? " big" : " little") << " value " << i;
        }
    }
}

TEST_F(Exchange, BinaryImportCountsWholeBlocks) {
    struct Case {
        uint64_t length, header;
        uint32_t block, skip;
        int type;
        uint64_t points;
    } cases[] = {
        {100, 0, 0, 0, 4, 50},   // no blocks: the whole file
        {100, 10, 0, 0, 4, 45},  // after the header
        {100, 0, 10, 0, 4, 50},  // five blocks of ten
        {100, 0, 16, 0, 4, 48},  // a partial last block is left out
        {100, 4, 8, 4, 5, 16},   // two blocks of 32 bytes and their skips; a third does not fit
        {100, 4, 8, 4, 4, 40},   // five blocks of 16 bytes: the last needs no skip after it
        {100, 100, 0, 0, 1, 0},  // the header is the whole file
        {100, 5000, 4, 0, 1, 0}, // a header beyond the file reads nothing
        {100, 0, 1, 0, 9, 0},    // unknown type
    };
    // Blocks count points and skips count bytes; type 4 is two bytes and type 5 four. For example,
    // header 4 with blocks of 8 two-byte points (16 bytes) and 4-byte skips fills 4 + 5×16 + 4×4 =
    // 100 bytes exactly, giving 40 points. Blocks of 16 points take 32 bytes, so three whole
    // blocks fit in 100 bytes, giving 48 points.
    for (const Case& c : cases) {
        BinaryImport s;
        s.skipHeader = c.header, s.blockSize = c.block, s.blockSkip = c.skip, s.typeCode = c.type;
        EXPECT_EQ(binaryImportPoints(c.length, s), c.points)
            << c.length << " " << c.header << " " << c.block << " " << c.skip;
    }
}

TEST_F(Exchange, BinaryImportSkipsHeaderAndBlockGaps) {
    // Header 3 bytes, blocks of two unsigned bytes separated by one byte.
    writeFileBytes(dir.file("blocks.bin"), {9, 9, 9, 1, 2, 0, 3, 4, 0, 5, 6});
    BinaryImport s;
    s.typeCode = 2, s.skipHeader = 3, s.blockSize = 2, s.blockSkip = 1;
    ImportOutcome out = importBinary(dir.file("blocks.bin"), s);
    ASSERT_EQ(out.error, "");
    // After the 3-byte header, blocks of two bytes come with one byte skipped between them: 1, 2,
    // skip 0, 3, 4, skip 0, 5, 6.
    EXPECT_EQ(rawValues(*out.traces[0]), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // A 20-byte header runs past the 11-byte file, so no trace results and the error says no data.
    s.skipHeader = 20;
    out = importBinary(dir.file("blocks.bin"), s);
    EXPECT_TRUE(out.traces.empty());
    EXPECT_NE(out.error.find("no data"), std::string::npos);
    EXPECT_FALSE(importBinary(dir.file("missing.bin"), s).error.empty());
}

TEST_F(Exchange, TextImportSplitsAtTheChosenDelimiter) {
    struct Case {
        int delimiter;
        std::string text;
    } cases[] = {
        {1, "1,2\n3,4\n"},           {0, "1\t2\r\n3\t4\r\n"},        {2, "1;2\r3;4"},
        {3, "  1   2\n\t3 \t4  \n"}, {1, "\"x\",\"y\"\n1,2\n\n3,4"},
    };
    // Delimiter codes match ReadCsv's. Code 3 takes runs of spaces and tabs as one gap, and lines
    // may end with \n, \r\n or a lone \r. The quoted title line and the blank line add no rows.
    for (const Case& c : cases) {
        writeFileText(dir.file("in.txt"), c.text);
        TextImport s;
        s.columns = 2, s.colDelimiter = c.delimiter;
        ImportOutcome out = importText(dir.file("in.txt"), s);
        ASSERT_EQ(out.error, "") << c.text;
        ASSERT_EQ(out.traces.size(), 2u);
        EXPECT_EQ(out.traces[0]->name, "col1");
        EXPECT_EQ(out.traces[1]->name, "col2");
        EXPECT_EQ(rawValues(*out.traces[0]), (std::vector<double>{1, 3})) << c.text;
        EXPECT_EQ(rawValues(*out.traces[1]), (std::vector<double>{2, 4})) << c.text;
    }
}

TEST_F(Exchange, TextImportReadsFieldsAsAtofDoesAndStopsAtTheRows) {
    writeFileText(dir.file("in.txt"), "12abc,x\n7\n-1.5e1,2\n9,9\n");
    TextImport s;
    s.columns = 2, s.rows = 3;
    ImportOutcome out = importText(dir.file("in.txt"), s);
    ASSERT_EQ(out.error, "");
    // Fields are read as atof reads them: "12abc" gives 12 and "x" gives 0. The row "7" has no
    // second field, which becomes 0, and rows = 3 stops before "9,9".
    EXPECT_EQ(rawValues(*out.traces[0]), (std::vector<double>{12, 7, -15}));
    EXPECT_EQ(rawValues(*out.traces[1]), (std::vector<double>{0, 0, 2}));
    s.columns = 0;
    // Zero columns is an error.
    EXPECT_FALSE(importText(dir.file("in.txt"), s).error.empty());
    writeFileText(dir.file("empty.txt"), "\"only a title\"\n\n");
    s.columns = 1;
    // A file holding only a quoted title and a blank line has no data and is an error.
    EXPECT_FALSE(importText(dir.file("empty.txt"), s).error.empty());
}

TEST_F(Exchange, ExportedTextImportsBack) {
    DataExchangeFormat f;
    f.precision = 3, f.headers = 1, f.colDelimiter = 0;
    std::string error;
    ASSERT_TRUE(writeExport(dir.file("e.txt"), sources(), f, error));
    TextImport s;
    s.columns = 2, s.colDelimiter = 0;
    // Precision 3 in the fixed format prints these values exactly. The title row is not read as
    // data, and b's empty third field reads as 0.
    ImportOutcome out = importText(dir.file("e.txt"), s);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(rawValues(*out.traces[0]), (std::vector<double>{1.25, -2.5, 3.125}));
    EXPECT_EQ(rawValues(*out.traces[1]), (std::vector<double>{7, -8, 0}));
}

TEST_F(Exchange, SettingsAreWrittenBackOnlyAfterTheyWereRead) {
    DataExchangeSettings unread("chartdoc");
    // Storing before any get writes nothing, so the key stays absent and reads -1.
    unread.store();
    EXPECT_EQ(settings().getInt("chartdoc", "col delimiters", -1), -1);

    settings().setInt("chartdoc", "precision", 4);
    settings().setInt("chartdoc", "row delimiters", 9); // not a code: the default
    DataExchangeSettings s("chartdoc");
    EXPECT_EQ(s.get().precision, 4);
    // Row delimiter 9 is not a code, so it falls back to 0.
    EXPECT_EQ(s.get().rowDelimiter, 0);
    s.get().colDelimiter = 3;
    s.store();
    EXPECT_EQ(settings().getInt("chartdoc", "col delimiters", -1), 3);
    // Once get has read the settings, store writes every field, so z_scaled appears with 2 even
    // though only the column delimiter changed.
    EXPECT_EQ(settings().getInt("chartdoc", "z_scaled", -1), 2);
}

} // namespace
