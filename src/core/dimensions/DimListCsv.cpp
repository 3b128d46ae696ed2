/*
 * Turns dimensions into the text cells of the list table and writes that table as comma-separated
 * text through an Archive. dimListHeaders takes its header names from the same static column array
 * that sizes the table, so the header line and each row from dimListRow both hold ten cells.
 * dimListRow builds its cells with fixedText and the local printf-style format. writeDimListCsv
 * then quotes every cell and ends the file with the subject and exam lines.
 */
#include "core/dimensions/DimListCsv.h"

#include "core/shell/NumberText.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Measures first with vsnprintf into a null buffer, then prints into a string one byte longer for
// the terminator and pops that byte; va_copy is needed because the first call uses up `args`, and
// a negative length (an encoding error) leaves an empty string.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    va_list args, again;
    va_start(args, pattern);
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(size_t(length > 0 ? length : 0) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), pattern, again);
    va_end(again);
    text.pop_back();
    return text;
}

// Every cell, the last one included, is followed by a comma, so a row {"1","x"} is written as
// "1","x", and then CR LF.
void writeLine(Archive& ar, const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        ar.writeString("\"");
        ar.writeString(cell);
        ar.writeString("\",");
    }
    ar.writeString("\r\n");
}
} // namespace

// A function-local static, built on the first call and shared by every later one.
const std::array<DimListColumn, 10>& dimListColumns() {
    static const std::array<DimListColumn, 10> columns{{{"Line", "Line"},
                                                        {"X", "0000.00"},
                                                        {"Y", "0000.00"},
                                                        {"Length", "0000.00"},
                                                        {"Area", "0000.00"},
                                                        {"Width", "0000.00"},
                                                        {"Tort0", "0000.00"},
                                                        {"Tort1", "00.0000"},
                                                        {"Tort1n", "Tort1n"},
                                                        {"comments", "comments"}}};
    return columns;
}

std::vector<std::string> dimListHeaders() {
    std::vector<std::string> headers;
    for (const DimListColumn& column : dimListColumns()) headers.push_back(column.header);
    return headers;
}

// Tortuosity1 runs before the cells are built because it fills `bends` for the ninth cell. Rows
// are numbered from 1. X and Y are the first point's offset from the origin, scaled: first.x 150,
// origin.x 100 and sx 0.5 give "25.00". The width cell uses the mean of the two scales: sx 0.5, sy
// 1.5 and width 4 give 4.00.
std::vector<std::string> dimListRow(CDim& dim, int index, DimPoint origin, double sx, double sy) {
    DimPoint first;
    dim.GetPoint(0, first);
    int bends = 0;
    double tort1 = dim.Tortuosity1(sx, sy, bends);
    return {format("%1i", index + 1),
            fixedText((double(first.x) - origin.x) * sx, 2, 7),
            fixedText((double(first.y) - origin.y) * sy, 2, 7),
            fixedText(dim.Length(sx, sy), 2, 7),
            fixedText(dim.Area(sx, sy), 2, 7),
            fixedText((sx + sy) * dim.width * 0.5, 2, 7),
            fixedText(dim.Tortuosity0(), 2, 7),
            fixedText(tort1, 4, 7),
            format("%3i", bends),
            dim.label};
}

// With null headers the rows are skipped as well, so only the subject and exam lines reach the
// archive.
void writeDimListCsv(Archive& ar, const std::vector<std::string>* headers,
                     const std::vector<std::vector<std::string>>& rows, const std::string& subject,
                     int examId) {
    if (headers) {
        writeLine(ar, *headers);
        for (const auto& row : rows) writeLine(ar, row);
    }
    ar.writeString("\"Subject ID\",\"" + subject + "\"\r\n");
    ar.writeString("\"Exam ID\",\"" + std::to_string(examId) + "\"\r\n");
}
