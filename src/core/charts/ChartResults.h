#pragma once
// "Chart Results": one row per run in the "Chart-Results" table with the
// statistics of the active trace over the selection (or all of it), in user units.

#include "core/charts/TraceAnalysis.h"
#include "core/db/CResultDoc.h"

inline constexpr const char* ChartResultsTitle = "Chart-Results";

// Gives a new, empty table its title and columns; a table that has them is left alone.
void prepareChartResults(CResultDoc& table);
// Appends the row of `stats` for the trace of the chart titled `chartTitle`.
void appendChartResults(CResultDoc& table, const std::string& chartTitle, const ZRTrace& trace,
                        const TraceStats& stats);
