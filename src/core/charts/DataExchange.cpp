/*
 * Writes traces to text or binary export files, and reads binary or delimited text files back into
 * traces. Export first flattens the sources into columns: an optional x column, then one column
 * per value of each sample. It then walks rows up to the longest column, formatting text through
 * DataExchangeFormat or packing raw, double or byte values. DataExchangeSettings reads a format
 * from the settings store on first use and sanitises it so every code indexes its tables; it
 * writes the format back only if it was read. Binary import reads fixed-size values, in blocks
 * after a header, into one trace; text import splits lines into fields and makes one double trace
 * per column.
 */
#include "core/charts/DataExchange.h"

#include "core/charts/TwoDDisplay.h"
#include "core/charts/TypedVectors.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// ---- the format -------------------------------------------------------------

std::string DataExchangeFormat::numberFormat() const {
    // The letter table is indexed by the format code, and an out-of-range code falls back to fixed
    // point. General format gets one extra digit because %g counts significant digits. For
    // example, precision 3 gives "%.3E", "%.3f" or "%.4g".
    static const char letters[] = {'E', 'f', 'g'};
    const int code = format >= 0 && format <= 2 ? format : 1;
    const int digits = std::clamp(precision, 0, MaxPrecision) + (code == 2 ? 1 : 0);
    return "%." + std::to_string(digits) + letters[code];
}

std::string DataExchangeFormat::numberText(double value) const {
    const std::string pattern = numberFormat();
    // The pattern is parsed back: its last character is the conversion letter, and atoi from index
    // 2, just after "%.", gives the digits. For example, "%.4g" gives 'g' and 4.
    return ::numberText(value, pattern.back(), std::atoi(pattern.c_str() + 2));
}

std::string DataExchangeFormat::columnSeparator() const {
    static const char* const separators[] = {"\t", ",", ";", " ", ""};
    // An out-of-range code gives a comma; code 4 gives no separator at all, so the values run
    // together.
    return separators[colDelimiter >= 0 && colDelimiter <= 4 ? colDelimiter : 1];
}

std::string DataExchangeFormat::rowEnd() const {
    // Code 3 ends each row with the column separator, so the whole export forms one line. Code 0
    // and any unknown code give CR LF.
    switch (rowDelimiter) {
    case 1:
        return "\r";
    case 2:
        return "\n";
    case 3:
        return columnSeparator();
    case 4:
        return "";
    default:
        return "\r\n";
    }
}

void DataExchangeFormat::sanitise() {
    // Each field outside its range takes the value a default-constructed format holds; for
    // example, precision 25 becomes 0 and z_scaled 3 becomes 2.
    const DataExchangeFormat defaults;
    auto within = [](int& value, int lo, int hi, int fallback) {
        if (value < lo || value > hi) value = fallback;
    };
    within(binary, 0, 1, defaults.binary);
    within(format, 0, 2, defaults.format);
    within(precision, 0, MaxPrecision, defaults.precision);
    within(colDelimiter, 0, 4, defaults.colDelimiter);
    within(rowDelimiter, 0, 4, defaults.rowDelimiter);
    within(headers, 0, 1, defaults.headers);
    within(swapBytes, 0, 1, defaults.swapBytes);
    within(xScaled, 0, 1, defaults.xScaled);
    within(yScaled, 0, 1, defaults.yScaled);
    within(zScaled, 0, 2, defaults.zScaled);
}

DataExchangeFormat readDataExchangeFormat(const std::string& section) {
    const char* s = section.c_str();
    DataExchangeFormat f;
    const SettingsStore& store = settings();
    // Each missing key reads as the field's default. The result is sanitised, so the table lookups
    // in numberFormat, columnSeparator and rowEnd stay within their arrays.
    f.binary = store.getInt(s, "binary", f.binary);
    f.format = store.getInt(s, "format", f.format);
    f.precision = store.getInt(s, "precision", f.precision);
    f.colDelimiter = store.getInt(s, "col delimiters", f.colDelimiter);
    f.rowDelimiter = store.getInt(s, "row delimiters", f.rowDelimiter);
    f.headers = store.getInt(s, "headers", f.headers);
    f.swapBytes = store.getInt(s, "swapbytes", f.swapBytes);
    f.xScaled = store.getInt(s, "x_scaled", f.xScaled);
    f.yScaled = store.getInt(s, "y_scaled", f.yScaled);
    f.zScaled = store.getInt(s, "z_scaled", f.zScaled);
    f.sanitise();
    return f;
}

// The values are stored as given, without sanitising; a later read sanitises them.
void writeDataExchangeFormat(const std::string& section, const DataExchangeFormat& f) {
    const char* s = section.c_str();
    const SettingsStore& store = settings();
    store.setInt(s, "binary", f.binary);
    store.setInt(s, "format", f.format);
    store.setInt(s, "precision", f.precision);
    store.setInt(s, "col delimiters", f.colDelimiter);
    store.setInt(s, "row delimiters", f.rowDelimiter);
    store.setInt(s, "headers", f.headers);
    store.setInt(s, "swapbytes", f.swapBytes);
    store.setInt(s, "x_scaled", f.xScaled);
    store.setInt(s, "y_scaled", f.yScaled);
    store.setInt(s, "z_scaled", f.zScaled);
}

DataExchangeFormat& DataExchangeSettings::get() {
    // The first call reads the store, and later calls return the same object, so a caller's edits
    // build up until store() writes them.
    if (!format_) format_ = readDataExchangeFormat(section_);
    return *format_;
}

void DataExchangeSettings::store() const {
    if (format_) writeDataExchangeFormat(section_, *format_);
}

// ---- export -----------------------------------------------------------------

namespace {
enum class ColumnKind { X, Raw, Scaled, Level };

// One output column: the trace, its clipped range, how each value is derived, which value of a
// sample it takes, and the scaling used for grey levels.
struct Column {
    const ZRTrace* trace;
    SampleRange range;
    ColumnKind kind;
    uint16_t offset; // value of the sample
    TwoDScaling scaling;
};

std::vector<Column> columnsOf(const std::vector<ExportSource>& sources, const DataExchangeFormat& f) {
    std::vector<Column> columns;
    for (const ExportSource& s : sources) {
        if (!s.trace || !s.trace->vector) continue;
        // The range is clipped to the trace's length, so a source asking for more samples yields a
        // shorter column.
        SampleRange range{s.range.first, std::min(s.range.last, s.trace->size())};
        const uint16_t width = s.trace->vector->width();
        const TwoDScaling scaling = twoDScaling(*s.trace);
        if (f.xScaled) columns.push_back({s.trace, range, ColumnKind::X, 0, scaling});
        // A one-value trace follows y_scaled; a trace of width greater than 1 follows z_scaled
        // only. For example, a width-3 trace with x_scaled gives four columns: X plus offsets 0, 1
        // and 2.
        ColumnKind kind = f.yScaled ? ColumnKind::Scaled : ColumnKind::Raw;
        if (width > 1)
            kind = f.zScaled == 0 ? ColumnKind::Raw : f.zScaled == 1 ? ColumnKind::Scaled : ColumnKind::Level;
        for (uint16_t v = 0; v < width; ++v) columns.push_back({s.trace, range, kind, v, scaling});
    }
    return columns;
}

size_t rowCount(const std::vector<Column>& columns) {
    size_t rows = 0;
    // The row count is that of the longest column; shorter columns are left empty in the later
    // rows.
    for (const Column& c : columns) rows = std::max<size_t>(rows, c.range.count());
    return rows;
}

double columnValue(const Column& c, uint32_t k) {
    switch (c.kind) {
    case ColumnKind::X:
        return sampleX(*c.trace, k);
    case ColumnKind::Raw:
        return rawSample(*c.trace, k, c.offset);
    case ColumnKind::Scaled:
        return userValue(*c.trace, rawSample(*c.trace, k, c.offset));
    case ColumnKind::Level:
        return c.scaling.level(rawSample(*c.trace, k, c.offset));
    }
    // Reached only for a kind outside the enum.
    return 0;
}

std::string columnTitle(const Column& c) {
    std::string name = c.trace->name;
    // Double quotes in the name become single quotes, because the header wraps each title in
    // double quotes. Titles come out as "name x (units)", "name [2]" for one value of a wide
    // sample, and "name (units)" for scaled columns with units.
    std::replace(name.begin(), name.end(), '"', '\'');
    const ZRTrace& t = *c.trace;
    if (c.kind == ColumnKind::X) return name + " x" + (t.xUnits.empty() ? "" : " (" + t.xUnits + ")");
    std::string title = name;
    if (t.vector->width() > 1) title += " [" + std::to_string(c.offset) + "]";
    if (c.kind == ColumnKind::Scaled && !t.yUnits.empty()) title += " (" + t.yUnits + ")";
    return title;
}
} // namespace

std::string exportText(const std::vector<ExportSource>& sources, const DataExchangeFormat& f) {
    const std::vector<Column> columns = columnsOf(sources, f);
    const std::string sep = f.columnSeparator(), end = f.rowEnd();
    std::string out;
    if (f.headers && !columns.empty()) {
        for (size_t i = 0; i < columns.size(); ++i)
            out += (i ? sep : "") + ('"' + columnTitle(columns[i]) + '"');
        // The titles stay on a line of their own, so a reader can skip them.
        out += f.rowDelimiter <= 2 ? end : "\r\n";
    }
    const size_t rows = rowCount(columns);
    for (size_t r = 0; r < rows; ++r) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) out += sep;
            const Column& c = columns[i];
            // The separator was already written, so a finished column leaves an empty field and
            // the later columns keep their positions, as in "1.0,,2.0".
            if (r >= c.range.count()) continue;
            out += f.numberText(columnValue(c, c.range.first + uint32_t(r)));
        }
        out += end;
    }
    return out;
}

namespace {
// The bytes are copied in memory order, and with swap only the bytes just appended are reversed,
// so earlier values stay untouched.
void appendValue(std::vector<uint8_t>& out, const void* value, size_t size, bool swap) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    const size_t at = out.size();
    out.insert(out.end(), bytes, bytes + size);
    if (swap) std::reverse(out.begin() + ptrdiff_t(at), out.end());
}
} // namespace

// The binary export has no headers or delimiters; each row is its columns' values back to back.
// Raw cells copy the stored bytes of the sample at offset times the element size. Level cells are
// one byte, from the double value truncated. X and scaled cells are 8-byte doubles. A missing cell
// writes zeros of the same size, so every row has the same length.
std::vector<uint8_t> exportBinary(const std::vector<ExportSource>& sources, const DataExchangeFormat& f) {
    const std::vector<Column> columns = columnsOf(sources, f);
    const size_t rows = rowCount(columns);
    const bool swap = f.swapBytes != 0;
    std::vector<uint8_t> out;
    for (size_t r = 0; r < rows; ++r) {
        for (const Column& c : columns) {
            const bool present = r < c.range.count();
            // k is computed for every cell but used only when the cell is present.
            const uint32_t k = c.range.first + uint32_t(r);
            if (c.kind == ColumnKind::Raw) {
                const size_t size = c.trace->vector->elementSize();
                static const uint8_t zeros[8] = {};
                const uint8_t* value = zeros;
                if (present)
                    value = static_cast<const uint8_t*>(c.trace->vector->address(storedIndex(*c.trace, k))) +
                            size_t(c.offset) * size;
                appendValue(out, value, size, swap);
            } else if (c.kind == ColumnKind::Level) {
                const uint8_t level = present ? uint8_t(columnValue(c, k)) : 0;
                out.push_back(level);
            } else {
                const double value = present ? columnValue(c, k) : 0.0;
                appendValue(out, &value, sizeof value, swap);
            }
        }
    }
    return out;
}

bool writeExport(const std::string& path, const std::vector<ExportSource>& sources,
                 const DataExchangeFormat& f, std::string& error) {
    // The file is opened in binary mode, so the row ends are written exactly as the format gives
    // them.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "Cannot create " + path;
        return false;
    }
    bool ok = true;
    if (f.binary) {
        const std::vector<uint8_t> bytes = exportBinary(sources, f);
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    } else {
        const std::string text = exportText(sources, f);
        ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    }
    // Buffered data may first reach the file at close, so a failing fclose counts as a failed
    // write.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) error = "Cannot write " + path;
    return ok;
}

// ---- import -----------------------------------------------------------------

int dataTypeSize(int typeCode) {
    static const int sizes[] = {1, 1, 2, 2, 4, 4, 4, 8};
    // The sizes are indexed by the code minus one; any code outside 1 to 8 gives 0.
    return typeCode >= 1 && typeCode <= 8 ? sizes[typeCode - 1] : 0;
}

// For example, take a 1000-byte file, a 100-byte header, 4-byte values, blocks of 10 and a skip of
// 20. The data is 900 bytes and each block with its skip takes 60. Adding one skip to the data,
// (900 + 20) / 60 gives 15 whole blocks, so 150 points. The added skip lets the last block end at
// the file's end with no skip after it. A partial last block is not counted.
uint64_t binaryImportPoints(uint64_t fileLength, const BinaryImport& s) {
    const uint64_t size = uint64_t(dataTypeSize(s.typeCode));
    // An unknown type or a header reaching the file's end yields no points, and the caller reports
    // this as no data.
    if (size == 0 || s.skipHeader >= fileLength) return 0;
    const uint64_t data = fileLength - s.skipHeader;
    uint64_t points = data / size;
    if (s.blockSize > 0) {
        const uint64_t blockBytes = uint64_t(s.blockSize) * size + s.blockSkip;
        points = (data + s.blockSkip) / blockBytes * s.blockSize;
    }
    return std::min(points, fileLength / size);
}

namespace {
std::string fileStem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}
} // namespace

ImportOutcome importBinary(const std::string& path, const BinaryImport& s) {
    ImportOutcome outcome;
    const int size = dataTypeSize(s.typeCode);
    if (size == 0) {
        outcome.error = "Unknown data type " + std::to_string(s.typeCode) + ".";
        return outcome;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        outcome.error = "Cannot open " + path;
        return outcome;
    }
    const uint64_t length = std::filesystem::file_size(path, ec);
    // A failed size query counts as zero points and gives the no-data message.
    const uint64_t points = ec ? 0 : binaryImportPoints(length, s);
    if (points == 0) {
        outcome.error = "There is no data to import in " + path + " after the header of " +
                        std::to_string(s.skipHeader) + " bytes.";
        return outcome;
    }
    // A trace holds at most UINT32_MAX points, since its length is 32-bit.
    if (points > UINT32_MAX) {
        outcome.error = "The file holds more points than a trace can.";
        return outcome;
    }
    auto trace = std::make_unique<ZRTrace>(s.typeCode, uint32_t(points));
    // A null vector after construction is reported as low memory.
    if (!trace->vector) {
        outcome.error = LowMemoryMessage;
        return outcome;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        outcome.error = "Cannot open " + path;
        return outcome;
    }
    auto* out = static_cast<uint8_t*>(trace->vector->address(0));
    // Without a block size the whole data is read as one block of all the points.
    const uint64_t block = s.blockSize > 0 ? s.blockSize : points;
    uint64_t done = 0;
    bool ok = true;
    for (uint64_t b = 0; done < points && ok; ++b) {
        // Block b starts after the header and b blocks with their skips. In the example above,
        // block 2 starts at 100 + 2 × 60 = 220.
        const uint64_t offset = s.skipHeader + b * (block * uint64_t(size) + s.blockSkip);
        // The last block may be shorter than the block size.
        const uint64_t n = std::min(block, points - done);
        ok = std::fseek(file, long(offset), SEEK_SET) == 0 &&
             std::fread(out + done * size, size_t(size), size_t(n), file) == size_t(n);
        done += n;
    }
    std::fclose(file);
    if (!ok) {
        outcome.error = "Cannot read " + path;
        return outcome;
    }
    // Bytes are swapped after reading, reversing each value in place; single-byte types are left
    // as read.
    if (s.swapBytes && size > 1)
        for (uint64_t i = 0; i < points; ++i) std::reverse(out + i * size, out + (i + 1) * size);
    // The trace takes the file name without folder or extension; for example, "data/run1.bin"
    // gives "run1".
    trace->name = fileStem(path);
    outcome.traces.push_back(std::move(trace));
    return outcome;
}

namespace {
// Code 4 keeps the line as one field. Code 3 splits at runs of blanks and tabs, ignoring leading
// and trailing ones and never giving an empty field. Codes 0 and 2 split at tab or semicolon, and
// every other code at a comma; these keep empty fields, so "1,,3" gives "1", "" and "3".
std::vector<std::string> splitFields(const std::string& line, int delimiter) {
    std::vector<std::string> fields;
    if (delimiter == 4) return {line};
    if (delimiter == 3) {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i >= line.size()) break;
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            fields.push_back(line.substr(start, i - start));
        }
        return fields;
    }
    const char sep = delimiter == 0 ? '\t' : delimiter == 2 ? ';' : ',';
    size_t start = 0;
    while (true) {
        const size_t at = line.find(sep, start);
        fields.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return fields;
}

bool blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}
} // namespace

ImportOutcome importText(const std::string& path, const TextImport& s) {
    ImportOutcome outcome;
    if (s.columns < 1 || s.columns > TextImport::MaxColumns) {
        outcome.error =
            "The number of columns must lie between 1 and " + std::to_string(TextImport::MaxColumns) + ".";
        return outcome;
    }
    std::error_code ec;
    std::ifstream in;
    // Only a regular file is opened; for anything else the stream stays closed and the check below
    // fails.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in) {
        outcome.error = "Cannot open " + path;
        return outcome;
    }
    // One vector per column; they grow together, so values[0].size() is the number of rows read.
    std::vector<std::vector<double>> values(static_cast<size_t>(s.columns));
    std::string chunk, line;
    // Lines end with LF, CR LF or a lone CR.
    auto takeLine = [&](std::string& text) {
        // Lines that are empty, blank or begin with a double quote, such as export headers, add no
        // row. Missing fields read as 0, and fields beyond the column count are ignored.
        if (text.empty() || text[0] == '"' || blank(text)) return;
        const std::vector<std::string> fields = splitFields(text, s.colDelimiter);
        for (size_t c = 0; c < values.size(); ++c)
            values[c].push_back(c < fields.size() ? leadingNumber(fields[c]) : 0.0);
    };
    char ch;
    // The file is read one character at a time until the row limit is reached; a limit of 0 reads
    // to the end.
    while ((s.rows == 0 || values[0].size() < s.rows) && in.get(ch)) {
        if (ch == '\n' || ch == '\r') {
            takeLine(line);
            line.clear();
            // The LF after a CR is consumed, so CR LF counts as one line end.
            if (ch == '\r' && in.peek() == '\n') in.get();
        } else {
            line += ch;
        }
    }
    // This takes a last line that has no line end, unless the row limit is already reached.
    if (s.rows == 0 || values[0].size() < s.rows) takeLine(line);
    // Every column has the same number of values, so checking the first is enough.
    if (values[0].empty()) {
        outcome.error = "There are no numbers to import in " + path + ".";
        return outcome;
    }
    for (size_t c = 0; c < values.size(); ++c) {
        auto trace = std::make_unique<ZRTrace>();
        trace->vector = std::make_unique<CdoubleVect>(std::move(values[c]));
        trace->name = "col" + std::to_string(c + 1);
        outcome.traces.push_back(std::move(trace));
    }
    return outcome;
}
