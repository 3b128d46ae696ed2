/*
 * Keeps a results table as column definitions plus rows of cell texts, where each column names the
 * cell index it shows. setColumns is called once, then addRow once per analysis run. The view
 * turns mouse positions into a selection through columnAt and rowAt, and selectionText copies that
 * selection. Serialize stores the columns, the database record and the rows in one file.
 */
#include "core/db/CResultDoc.h"

#include "core/shell/NumberText.h"

#include <algorithm>

void CResultDoc::DeleteContents() {
    // The selection is cleared with the rows, since its indices would otherwise point into
    // contents that are gone.
    columnCount = 0;
    rowCount = 0;
    columns.clear();
    rows.clear();
    selection.reset();
}

void CResultDoc::setColumns(int count, const ColumnDefinition* definitions) {
    for (int i = 0; i < count; ++i) {
        const ColumnDefinition& d = definitions[i];
        columns.push_back(std::make_unique<Ccolformat>(d.column, d.secondIndex, d.title, d.width,
                                                       d.fieldWidth, d.precision));
    }
    columnCount = uint16_t(count);
}

void CResultDoc::addRow(const ResultRowRecord& record) {
    auto row = std::make_unique<CStringArray>();
    auto cell = [&row](size_t index) -> std::string& {
        // A row grows to whatever cell index a column names, so a column with index 5 in a fresh
        // row makes six cells.
        if (row->texts.size() <= index) row->texts.resize(index + 1);
        return row->texts[index];
    };
    for (size_t c = 0; c < columns.size(); ++c) {
        const Ccolformat& col = *columns[c];
        // Columns are matched by position: column 0 takes the first text, column 1 the second, and
        // column c the value c - 2. A column without a value still creates its empty cell.
        if (c == 0)
            cell(col.column) = record.first;
        else if (c == 1)
            cell(col.column) = record.second;
        else if (c - 2 < record.values.size())
            cell(col.column) = fixedText(record.values[c - 2], col.precision, col.fieldWidth);
        else
            cell(col.column);
    }
    rows.push_back(std::move(row));
    ++rowCount;
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintRowAppended);
}

std::string CResultDoc::cellText(size_t row, size_t c) const {
    if (row >= rows.size() || c >= columns.size() || !rows[row]) return {};
    const std::vector<std::string>& texts = rows[row]->texts;
    size_t index = columns[c]->column;
    // A row may hold fewer cells than a column's index, for instance one read from a file; that
    // cell then reads empty.
    return index < texts.size() ? texts[index] : std::string();
}

int CResultDoc::columnAt(int x) const {
    if (columns.empty()) return -1;
    int right = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        // Columns lie side by side, each width times charWidth wide. With charWidth 4 and widths
        // 10 and 8 the edges are 40 and 72, so x = 50 gives column 1 and x = 100 also gives column
        // 1.
        right += columns[c]->width * charWidth;
        if (x < right) return int(c);
    }
    return int(columns.size()) - 1;
}

int CResultDoc::rowAt(int y) const {
    // The first line is the title, hence the minus one. With lineHeight 8, y = 20 gives 2 - 1 = 1,
    // and y = 5 gives -1, which is clamped to row 0.
    int row = (lineHeight > 0 ? y / lineHeight : 0) - 1;
    return std::clamp(row, 0, std::max(int(rows.size()) - 1, 0));
}

std::string CResultDoc::selectionText() const {
    if (!selection) return {};
    const CellSelection& s = *selection;
    // A drag may run in any direction, so the corners are ordered and then clipped to the existing
    // rows and columns. With no rows, lastRow is -1 and nothing is copied.
    int firstRow = std::max(std::min(s.firstRow, s.lastRow), 0);
    int lastRow = std::min(std::max(s.firstRow, s.lastRow), int(rows.size()) - 1);
    int firstColumn = std::max(std::min(s.firstColumn, s.lastColumn), 0);
    int lastColumn = std::min(std::max(s.firstColumn, s.lastColumn), int(columns.size()) - 1);
    std::string text;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            if (c > firstColumn) text += '\t';
            text += cellText(size_t(r), size_t(c));
        }
        text += "\r\n";
    }
    return text;
}

std::string CResultDoc::csvText() const {
    std::string text;
    // Every heading and cell is followed by a comma, and lines end with a bare "\n", unlike the
    // "\r\n" of the clipboard text.
    for (const auto& col : columns) text += col->title + ",";
    text += "\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < columns.size(); ++c) text += cellText(r, c) + ",";
        text += "\n";
    }
    // Three trailer lines follow the table: the subject id, the exam id and the installation text
    // of the last save.
    text += "Subject ID," + subjectId + "\n";
    text += "Exam ID," + std::to_string(examId) + "\n";
    text += savedBy + "\n";
    return text;
}

bool CResultDoc::writeCsv(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const std::string text = csvText();
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write; either failure gives false.
    return std::fclose(file) == 0 && ok;
}

bool CResultDoc::exportCsv(UserPrompts& prompts) {
    auto path = prompts.chooseSaveFile("Export", "csv files (*.csv)|*.csv||", GetTitle() + ".csv");
    return path && writeCsv(*path);
}

void CResultDoc::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        ar.writeObjectList(columns);
        ar << int32_t(-1);
        serializeDbRecord(ar);
        ar << columnCount << rowCount;
        ar.writeObjectList(rows);
        return;
    }
    ar.readObjectList(columns);
    // A null column would break every lookup through columns, so loading refuses it. Null rows are
    // replaced with empty ones below.
    if (std::any_of(columns.begin(), columns.end(), [](const auto& c) { return !c; }))
        throw ArchiveError(ArchiveError::Cause::BadData, "a results column is missing");
    int32_t marker = 0;
    ar >> marker;
    // A negative marker means the current layout written above: the database record, then the
    // column count.
    if (marker < 0) {
        serializeDbRecord(ar);
        ar >> columnCount;
    } else {
        // The first layout: the column count in place of the marker, and no record.
        columnCount = uint16_t(marker);
    }
    ar >> rowCount;
    ar.readObjectList(rows);
    for (auto& row : rows)
        if (!row) row = std::make_unique<CStringArray>();
}
