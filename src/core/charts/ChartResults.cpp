/*
 * Keeps the "Chart-Results" table. The prepare step gives the table its title and eleven columns
 * once. Each append adds one row: chart title, trace name, eight statistics and the y units. It
 * then tells the table's views that a row was appended.
 */
#include "core/charts/ChartResults.h"

namespace {
enum Column { Chart, Trace, From, To, Samples, Mean, Sd, Min, Max, Area, Units, ColumnCount };
} // namespace

void prepareChartResults(CResultDoc& table) {
    // Any existing column marks the table as prepared, so repeated calls keep its layout and rows.
    if (table.columnCount > 0) return;
    table.SetTitle(ChartResultsTitle);
    static const ColumnDefinition columns[ColumnCount] = {
        {Chart, 0, "chart", 20, 20, 0}, {Trace, 0, "trace", 16, 16, 0}, {From, 0, "from", 10, 10, 3},
        {To, 0, "to", 10, 10, 3},       {Samples, 0, "n", 8, 8, 0},     {Mean, 0, "mean", 10, 10, 3},
        {Sd, 0, "sd", 10, 10, 3},       {Min, 0, "min", 10, 10, 3},     {Max, 0, "max", 10, 10, 3},
        {Area, 0, "area", 12, 12, 3},   {Units, 0, "units", 10, 10, 0},
    };
    table.setColumns(ColumnCount, columns);
}

void appendChartResults(CResultDoc& table, const std::string& chartTitle, const ZRTrace& trace,
                        const TraceStats& s) {
    prepareChartResults(table);
    table.addRow({chartTitle,
                  trace.name,
                  {s.xFrom, s.xTo, double(s.count), s.mean, s.sd, s.minimum, s.maximum, s.area}});
    // The row is built from two names and eight numbers. Its texts are grown to reach index 10 if
    // they are shorter, and the units text is then written there.
    std::vector<std::string>& cells = table.rows.back()->texts;
    if (cells.size() <= Units) cells.resize(Units + 1);
    cells[Units] = trace.yUnits;
    table.UpdateAllViews(nullptr, CResultDoc::HintRowAppended);
}
