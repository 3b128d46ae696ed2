#pragma once
// What a chart view draws of a trace with more samples than pixel columns: per
// column the smallest and largest sample, and the first and last to join the
// columns up. Drawing one vertical stroke per column looks the same as drawing
// every sample, at a cost that follows the samples once, not the strokes.

#include "core/charts/ZRTrace.h"

#include <vector>

struct MinMaxColumn {
    double min = 0, max = 0;
    double first = 0, last = 0; // the column's first and last sample
    bool empty = true;
};

// Columns c = 0 ... columns - 1 hold the samples (in time order) whose
// positions lie in [start + c x perColumn, start + (c + 1) x perColumn); raw
// values, the first value of each sample. Samples outside the trace leave
// their columns empty.
std::vector<MinMaxColumn> decimateMinMax(const ZRTrace& trace, double start, double perColumn, int columns);
