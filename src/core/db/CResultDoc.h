#pragma once
// A results table (".rst"): every analysis run appends one row under the
// column headings the analysis defined. The view draws it as fixed-width text
// and lets the user select a block of cells to copy.
//
// Ownership: the document owns its column definitions and rows.

#include "core/archive/CStringArray.h"
#include "core/db/Ccolformat.h"
#include "core/db/CdbDocument.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One column definition as an analysis gives it.
struct ColumnDefinition {
    uint16_t column = 0;
    uint16_t secondIndex = 0;
    const char* title = "";
    uint16_t width = 0;
    uint16_t fieldWidth = 0;
    uint16_t precision = 0;
};

// What one analysis run appends: two texts and the numbers of the further columns.
struct ResultRowRecord {
    std::string first;
    std::string second;
    std::vector<double> values;
};

// A block of cells, first and last column and row included.
struct CellSelection {
    int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
};

class CResultDoc : public CdbDocument {
public:
    // The hint views receive when a row was appended: scroll to the last line.
    static constexpr long HintRowAppended = 1;

    uint16_t columnCount = 0;
    uint16_t rowCount = 0;
    std::vector<std::unique_ptr<Ccolformat>> columns;
    std::vector<std::unique_ptr<CStringArray>> rows;
    std::optional<CellSelection> selection;
    int32_t charWidth = 4; // text metrics of the last drawing device
    int32_t lineHeight = 8;

    std::string defaultExtension() const override { return ".rst"; }
    void DeleteContents() override;
    void Serialize(Archive& ar) override;

    // Appends one column per definition; `columnCount` becomes `count`.
    void setColumns(int count, const ColumnDefinition* definitions);
    // Appends a row: the first two columns' cells get the texts, every further
    // column c the number c - 2 of the record formatted "%*.*f" with its field
    // width and precision (an empty cell when the record has no such number).
    void addRow(const ResultRowRecord& record);

    // The text of a row's cell under column `c`; empty when either does not exist.
    std::string cellText(size_t row, size_t c) const;

    // The view's mouse mapping: the column under x (past the last column, the
    // last one; -1 without columns) and the row under y (below the title line,
    // limited to the rows there are).
    int columnAt(int x) const;
    int rowAt(int y) const;

    // Edit > Copy: the selected cells of defined columns joined by tabs, each
    // row ending with "\r\n". Empty without a selection.
    std::string selectionText() const;

    // File > Export...: asks for the file (the title as name, ".csv") and writes it.
    bool exportCsv(UserPrompts& prompts);
    // Writes the comma-separated table; false when the file cannot be created.
    bool writeCsv(const std::string& path) const;
    std::string csvText() const;
};
