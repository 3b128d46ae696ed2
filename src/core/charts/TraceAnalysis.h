#pragma once
// The analyses of the chart's trace commands. Each reads a trace in time order
// and returns a new double trace (the source stays as it was), or statistics.
// They work on one-dimensional traces; callers check `isOneDimensional` first.

#include "core/acquisition/GoldenSearch.h"
#include "core/charts/TraceSamples.h"

#include <memory>
#include <optional>
#include <string>

bool isOneDimensional(const ZRTrace& trace);

// "dy/dx of " + name: d0 = y1 - y0, di = ((y[i+1] - yi) + d[i-1]) / 2, d[n-1] = y[n-1] - y[n-2],
// from the raw samples. The y factor is divided by the sample interval, so the
// values in user units are the slope in y units per x unit. Null below two samples.
std::unique_ptr<ZRTrace> differentiateTrace(const ZRTrace& trace);

// "smoothed " + name: the centred moving average over `window` samples (made
// odd); near the ends the window shrinks to the samples there are. Null for an
// empty trace or a window below 1.
std::unique_ptr<ZRTrace> smoothTrace(const ZRTrace& trace, int window);

// "low-pass of " + name: a windowed-sinc FIR low-pass (Hamming window) with the
// cut-off frequency in cycles per x unit; its length spans four periods of the
// cut-off (odd, 3 ... 1001 taps), its gain at 0 is 1, and the ends are mirrored
// so the filter does not pull them towards 0. Empty message on success.
struct FilterOutcome {
    std::unique_ptr<ZRTrace> trace;
    std::string error;
};
FilterOutcome lowPassTrace(const ZRTrace& trace, double cutoff);
// The taps of that filter for a cut-off given as a fraction of the sample rate (0 ... 0.5).
std::vector<double> lowPassTaps(double normalisedCutoff);

// Statistics of a range in user units.
struct TraceStats {
    uint32_t count = 0;
    double mean = 0, sd = 0, minimum = 0, maximum = 0;
    double xFrom = 0, xTo = 0; // x of the first and last sample
    double xOfMin = 0, xOfMax = 0;
    double area = 0; // sum of y x sample interval
};
std::optional<TraceStats> traceStats(const ZRTrace& trace, SampleRange range);

// The maximum of the trace by golden-section search over its samples in time
// order, to the sample: the bracket narrows until it holds one or two samples,
// which are then compared. The value is in user units; `evaluations` counts
// the samples read.
GoldenSearchResult goldenSearchTrace(const ZRTrace& trace);
