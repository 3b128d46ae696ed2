/*
 * Reduces a trace to one min/max column per pixel. decimateMinMax turns each column's position
 * span into a run of time-order samples. It then maps the run into ring-buffer storage as at most
 * two contiguous pieces and folds each piece with fold. visitElements instantiates fold for the
 * vector's element type so the inner loops compare native values. A column's first value is set
 * only by the fold that fills an empty column, and each later fold replaces last. The wrapped
 * second piece must therefore be folded after the first.
 */
#include "core/charts/TraceDecimation.h"

#include "core/charts/TypedVectors.h"

#include <algorithm>
#include <cmath>

namespace {
// Calls f with the element array and width of the vector's class.
template <typename F> void visitElements(const CdataVect& v, F&& f) {
    // A vector of any other class never calls f, and every column stays empty.
    if (auto* p = dynamic_cast<const CTypedVect<double>*>(&v)) return f(p->values().data());
    if (auto* p = dynamic_cast<const CTypedVect<float>*>(&v)) return f(p->values().data());
    if (auto* p = dynamic_cast<const CTypedVect<uint8_t>*>(&v)) return f(p->values().data());
    if (auto* p = dynamic_cast<const CTypedVect<int8_t>*>(&v)) return f(p->values().data());
    if (auto* p = dynamic_cast<const CTypedVect<uint16_t>*>(&v)) return f(p->values().data());
    if (auto* p = dynamic_cast<const CTypedVect<int16_t>*>(&v)) return f(p->values().data());
    if (auto* p = dynamic_cast<const CTypedVect<uint32_t>*>(&v)) return f(p->values().data());
    if (auto* p = dynamic_cast<const CTypedVect<int32_t>*>(&v)) return f(p->values().data());
}

// Folds stored samples [a, b) (no wrap) into the column.
template <typename T> void fold(const T* values, size_t width, uint32_t a, uint32_t b, MinMaxColumn& c) {
    if (a >= b) return;
    // Only the first value of each sample, at stride width, takes part.
    T lo = values[size_t(a) * width], hi = lo;
    if (width == 1) {
        // Plain arrays: the compiler vectorises this loop.
        for (uint32_t i = a + 1; i < b; ++i) {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
    } else {
        for (uint32_t i = a + 1; i < b; ++i) {
            lo = std::min(lo, values[size_t(i) * width]);
            hi = std::max(hi, values[size_t(i) * width]);
        }
    }
    const double first = double(values[size_t(a) * width]), last = double(values[size_t(b - 1) * width]);
    if (c.empty) {
        c = {double(lo), double(hi), first, last, false};
        return;
    }
    // A column that already holds a piece keeps its first value and widens its range.
    c.min = std::min(c.min, double(lo));
    c.max = std::max(c.max, double(hi));
    c.last = last;
}
} // namespace

std::vector<MinMaxColumn> decimateMinMax(const ZRTrace& trace, double start, double perColumn, int columns) {
    // A negative column count gives an empty vector.
    std::vector<MinMaxColumn> out(size_t(std::max(columns, 0)));
    const uint32_t n = trace.size();
    if (n == 0 || columns <= 0 || !(perColumn > 0) || !std::isfinite(start) || !std::isfinite(perColumn))
        return out;
    // An origin outside the stored samples is treated as 0.
    const uint32_t origin = trace.origin > 0 && uint32_t(trace.origin) < n ? uint32_t(trace.origin) : 0;
    const size_t width = trace.vector->width();
    // Sample k sits at position k, so a span starting at 2.3 begins with sample 3. With start 0
    // and perColumn 2.5, column 0 holds samples 0 to 2 and column 1 holds samples 3 and 4.
    auto sampleAt = [n](double position) -> uint32_t {
        if (!(position > 0)) return 0;
        return position >= double(n) ? n : uint32_t(std::ceil(position));
    };
    visitElements(*trace.vector, [&](const auto* values) {
        for (int c = 0; c < columns; ++c) {
            // Time-order samples [a, b) of this column.
            const uint32_t a = sampleAt(start + c * perColumn), b = sampleAt(start + (c + 1) * perColumn);
            // A span narrower than the gap between samples holds none and stays empty.
            if (a >= b) continue;
            MinMaxColumn& column = out[size_t(c)];
            // In a ring buffer time order starts at the origin and wraps at the end.
            const uint32_t sa = uint32_t((uint64_t(a) + origin) % n);
            const uint32_t count = b - a;
            const uint32_t firstPart = std::min(count, n - sa);
            fold(values, width, sa, sa + firstPart, column);
            // When nothing wraps, the range [0, 0) makes this fold return at once.
            fold(values, width, 0, count - firstPart, column);
        }
    });
    return out;
}
