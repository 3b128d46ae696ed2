#pragma once
// Reading a trace in time order: sample k is the k-th oldest, which in a ring
// buffer lies k places after the origin. Ranges of samples are [first, last).

#include "core/charts/ZRTrace.h"

#include <cstdint>
#include <vector>

struct SampleRange {
    uint32_t first = 0, last = 0;
    uint32_t count() const { return last > first ? last - first : 0; }
    bool empty() const { return last <= first; }
};

// The vector index of the k-th oldest sample.
uint32_t storedIndex(const ZRTrace& trace, uint32_t k);
// The stored (raw) value of the k-th oldest sample, value `offset` of it.
double rawSample(const ZRTrace& trace, uint32_t k, uint32_t offset = 0);
// A raw value in user units: raw x yFactor + yZero.
double userValue(const ZRTrace& trace, double raw);
// x of the k-th oldest sample in x units.
double sampleX(const ZRTrace& trace, uint32_t k);
// The raw values of a range in time order (the first value of each sample).
std::vector<double> rawValues(const ZRTrace& trace, SampleRange range);
std::vector<double> rawValues(const ZRTrace& trace);

// Every sample of the trace.
SampleRange wholeRange(const ZRTrace& trace);
// The samples whose x lies in [x0, x1] (in either order), clipped to the trace.
SampleRange rangeOfX(const ZRTrace& trace, double x0, double x1);
// The index of the sample nearest to x, clipped to the trace (0 for an empty one).
uint32_t sampleNearX(const ZRTrace& trace, double x);

// A new non-circular double trace with the attributes of `source` and these samples.
std::unique_ptr<ZRTrace> doubleTraceLike(const ZRTrace& source, const std::vector<double>& samples);
