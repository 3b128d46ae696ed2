#pragma once
// The dimension list table: its ten columns, the cells of one dimension's row,
// and the comma-separated file it is saved as.

#include "core/dimensions/CDim.h"

#include <array>
#include <string>
#include <vector>

struct DimListColumn {
    const char* header;
    const char* sample; // the text the column is made wide enough for
};
const std::array<DimListColumn, 10>& dimListColumns();
std::vector<std::string> dimListHeaders();

// The ten cells of dimension `index` (0-based): position from the origin, length,
// area, line width, the two tortuosities and the label, with the scales applied.
std::vector<std::string> dimListRow(CDim& dim, int index, DimPoint origin, double sx, double sy);

// Every cell quoted and followed by a comma, lines ended by CR LF, then the subject
// and examination lines. Without headers (no table shown) only those two are written.
void writeDimListCsv(Archive& ar, const std::vector<std::string>* headers,
                     const std::vector<std::vector<std::string>>& rows, const std::string& subject,
                     int examId);
