#pragma once
// The data exchange format: traces written to and read from plain files, as
// text (numbers in columns) or as raw binary values. The format is kept in the
// settings store under the section of the document type that uses it.
//
// Export layout, one line (row) per sample in time order, the chosen traces
// side by side; for each trace:
//   - with "x_scaled", first a column with x in x units;
//   - then its value: the raw stored number, or with "y_scaled" the value in
//     user units (raw x y factor + y zero);
//   - a two-dimensional trace gives one column per value of the sample: raw
//     ("z_scaled" 0), in user units (1) or as the grey level it shows (2).
// A trace shorter than the others leaves its columns empty in the later rows.
// With "headers", a first line holds the column titles, each in double quotes
// (so the text import skips it). Binary files hold the same values row by
// row: x as double, raw values in the trace's own type, scaled values as
// double, grey levels as bytes; "swapbytes" writes each value big-endian.

#include "core/charts/TraceSamples.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct DataExchangeFormat {
    int binary = 0;       // "binary"
    int format = 1;       // "format": 0 scientific, 1 fixed point, 2 general
    int precision = 0;    // "precision": digits after the point
    int colDelimiter = 1; // "col delimiters": 0 tab, 1 comma, 2 semicolon, 3 blank, 4 none
    int rowDelimiter = 0; // "row delimiters": 0 CR LF, 1 CR, 2 LF, 3 the column delimiter, 4 none
    int headers = 0;      // "headers"
    int swapBytes = 0;    // "swapbytes"
    int xScaled = 0;      // "x_scaled"
    int yScaled = 0;      // "y_scaled"
    int zScaled = 2;      // "z_scaled"

    static constexpr int MaxPrecision = 17;

    // "%.<precision>E", "%.<precision>f" or "%.<precision + 1>g".
    std::string numberFormat() const;
    // A value as that format writes it, with a decimal point whatever the locale.
    std::string numberText(double value) const;
    std::string columnSeparator() const;
    std::string rowEnd() const;
    // Codes outside their ranges (a hand-edited settings file) take their defaults.
    void sanitise();
};

DataExchangeFormat readDataExchangeFormat(const std::string& section);
void writeDataExchangeFormat(const std::string& section, const DataExchangeFormat& format);

// The format of one document type: read from the store when first needed and
// written back only when it has been read.
class DataExchangeSettings {
public:
    explicit DataExchangeSettings(std::string section) : section_(std::move(section)) {}
    DataExchangeFormat& get();
    void store() const;
    bool wasRead() const { return format_.has_value(); }

private:
    std::string section_;
    std::optional<DataExchangeFormat> format_;
};

// One trace of an export and the samples it gives (in time order).
struct ExportSource {
    const ZRTrace* trace = nullptr;
    SampleRange range;
};

std::string exportText(const std::vector<ExportSource>& sources, const DataExchangeFormat& format);
std::vector<uint8_t> exportBinary(const std::vector<ExportSource>& sources, const DataExchangeFormat& format);
// Writes text or binary as the format says; false with a message when the file cannot be written.
bool writeExport(const std::string& path, const std::vector<ExportSource>& sources,
                 const DataExchangeFormat& format, std::string& error);

// ---- import ----

// Bytes per value of data type codes 1 ... 8; 0 for another code.
int dataTypeSize(int typeCode);

struct BinaryImport {
    int typeCode = 7;        // "Data Type", 1 ... 8
    uint64_t skipHeader = 0; // "Skip Header": bytes before the first block
    uint32_t blockSize = 0;  // "Block size" in points; 0 reads the rest of the file as one block
    uint32_t blockSkip = 0;  // "Block skip": bytes between blocks
    bool swapBytes = false;  // values stored big-endian
};

// Points a binary import of a file of that length reads: whole blocks times
// the block size (a last block needs no skip after it), at most the bytes
// after the header divided by the value size. 0 when the header covers the file.
uint64_t binaryImportPoints(uint64_t fileLength, const BinaryImport& settings);

struct TextImport {
    int columns = 1;      // one trace per column, "col1", "col2", ...
    uint32_t rows = 0;    // samples per trace; 0 reads every line
    int colDelimiter = 1; // as "col delimiters"; blank splits at runs of blanks and tabs
    static constexpr int MaxColumns = 1000;
};

struct ImportOutcome {
    std::vector<std::unique_ptr<ZRTrace>> traces;
    std::string error; // empty on success
};

// One trace named after the file, of the chosen data type.
ImportOutcome importBinary(const std::string& path, const BinaryImport& settings);
// Lines that begin with a double quote and empty lines are skipped; a field
// that is missing or not a number reads as 0, as C's atof reads it.
ImportOutcome importText(const std::string& path, const TextImport& settings);
