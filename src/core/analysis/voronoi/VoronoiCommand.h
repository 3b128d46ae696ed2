#pragma once
// "Calculate Voronoi regions" on an image document: the cells, Krogh circles and
// nearest-neighbour lines of the capillaries in the current list go to lists 5,
// 6 and 4, and one row goes to the "Voronoi-Results" table.

#include "core/analysis/voronoi/VoronoiAnalysis.h"

class ZBasicDoc;

// Enabled while the current list holds more than 3 dimensions.
bool canRunVoronoi(const ZBasicDoc& doc);

// Gives a new, empty results table its title and columns; a table that has them is left alone.
void prepareVoronoiResults(CResultDoc& table);

// Runs the analysis and appends the row to `table`. The exchange files go to the
// working folder ("settings"/"directory"). False when nothing was computed.
// `row`, when given, receives the row as appended.
bool runVoronoiCommand(ZBasicDoc& doc, CResultDoc& table, ResultRowRecord* row = nullptr);
