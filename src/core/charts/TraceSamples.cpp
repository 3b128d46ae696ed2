/*
 * Translates between time order and storage. storedIndex adds the ring-buffer origin modulo the
 * size, and every read goes through it. sampleX turns an index into x from startMs (in ms) and
 * xStep. rangeOfX and sampleNearX go the other way through positionOf and clipIndex.
 * doubleTraceLike builds a plain trace in time order from computed values.
 */
#include "core/charts/TraceSamples.h"

#include "core/charts/TypedVectors.h"

#include <algorithm>
#include <cmath>

uint32_t storedIndex(const ZRTrace& trace, uint32_t k) {
    const uint32_t n = trace.size();
    if (n == 0) return 0;
    // An origin outside the stored samples counts as 0.
    const int64_t origin = trace.origin >= 0 && uint32_t(trace.origin) < n ? trace.origin : 0;
    // The 64-bit sum cannot overflow. Example: n = 10, origin 7 and k = 5 give index 2.
    return uint32_t((origin + int64_t(k)) % n);
}

double rawSample(const ZRTrace& trace, uint32_t k, uint32_t offset) {
    return trace.vector ? trace.vector->getDouble(storedIndex(trace, k), offset) : 0.0;
}

double userValue(const ZRTrace& trace, double raw) {
    return raw * trace.yFactor + trace.yZero;
}

double sampleX(const ZRTrace& trace, uint32_t k) {
    // startMs is stored in milliseconds, so it is scaled to seconds before the offset is added.
    return double(k) * trace.xStep + trace.startMs * 0.001;
}

std::vector<double> rawValues(const ZRTrace& trace, SampleRange range) {
    range.last = std::min(range.last, trace.size());
    std::vector<double> values;
    values.reserve(range.count());
    for (uint32_t k = range.first; k < range.last; ++k) values.push_back(rawSample(trace, k));
    return values;
}

std::vector<double> rawValues(const ZRTrace& trace) {
    return rawValues(trace, wholeRange(trace));
}

SampleRange wholeRange(const ZRTrace& trace) {
    return {0, trace.size()};
}

namespace {
// The sample position of x, not yet rounded or clipped.
double positionOf(const ZRTrace& trace, double x) {
    // With no usable step, every x maps to position 0.
    if (trace.xStep == 0 || !std::isfinite(trace.xStep)) return 0;
    return (x - trace.startMs * 0.001) / trace.xStep;
}

uint32_t clipIndex(double position, uint32_t n) {
    if (!(position > 0)) return 0;
    // NaN and negatives give 0; positions at or past n give n, one past the last sample.
    return position >= double(n) ? n : uint32_t(position);
}
} // namespace

SampleRange rangeOfX(const ZRTrace& trace, double x0, double x1) {
    double a = positionOf(trace, x0), b = positionOf(trace, x1);
    if (a > b) std::swap(a, b);
    const uint32_t n = trace.size();
    // The 1e-9 allowance keeps a sample that lies on a bound despite rounding; the + 1 makes the
    // end exclusive. Example: step 0.1, x 0.25 to 0.5 gives positions 2.5 and 5, so samples 3 to
    // 5.
    return {clipIndex(std::ceil(a - 1e-9), n), clipIndex(std::floor(b + 1e-9) + 1, n)};
}

uint32_t sampleNearX(const ZRTrace& trace, double x) {
    const uint32_t n = trace.size();
    if (n == 0) return 0;
    // clipIndex may return n, so the result is pulled back to the last sample.
    return std::min(clipIndex(std::round(positionOf(trace, x)), n), n - 1);
}

std::unique_ptr<ZRTrace> doubleTraceLike(const ZRTrace& source, const std::vector<double>& samples) {
    auto trace = std::make_unique<ZRTrace>();
    trace->ZRTrace::copyAttributes(source);
    // The new samples are already in time order, so no ring offset applies.
    trace->circular = 0;
    trace->origin = 0;
    trace->hidden = 0;
    trace->vector = std::make_unique<CdoubleVect>(samples);
    return trace;
}
