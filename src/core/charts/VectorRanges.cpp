/*
 * Implements the range searches declared in the header over byte and double vectors, plus an
 * in-place smoothed derivative and a conversion to doubles. The min, max and mean functions pass
 * their bounds through clip(), so out-of-range bounds shrink the range instead of reading past the
 * vector.
 */
#include "core/charts/VectorRanges.h"

#include <algorithm>
#include <cfloat>

namespace {
// The range clipped to the vector.
template <typename V> std::pair<int, int> clip(const V& v, int start, int end) {
    int n = int(v.count());
    // A start below 0 becomes 0 and an end beyond the count becomes the count. When start ends at
    // or past end, the callers' loops do not run.
    return {std::max(start, 0), std::min(end, n)};
}
} // namespace

int indexOfMin(const Cubyte1Vect& v, int start, int end) {
    auto [s, e] = clip(v, start, end);
    int best = 0, bestValue = 255;
    for (int i = s; i < e; ++i)
        if (v.at(i) < bestValue) bestValue = v.at(i), best = i;
    return best;
}

int indexOfMin(const CdoubleVect& v, int start, int end) {
    auto [s, e] = clip(v, start, end);
    int best = 0;
    double bestValue = DBL_MAX;
    for (int i = s; i < e; ++i)
        if (v.at(i) < bestValue) bestValue = v.at(i), best = i;
    return best;
}

int indexOfMax(const CdoubleVect& v, int start, int end) {
    auto [s, e] = clip(v, start, end);
    int best = 0;
    double bestValue = DBL_MIN;
    for (int i = s; i < e; ++i)
        if (v.at(i) > bestValue) bestValue = v.at(i), best = i;
    return best;
}

int minValue(const Cubyte1Vect& v, int start, int end) {
    auto [s, e] = clip(v, start, end);
    int smallest = 255;
    for (int i = s; i < e; ++i) smallest = std::min<int>(smallest, v.at(i));
    return smallest;
}

double meanOf(const Cubyte1Vect& v, int start, int count) {
    // The sum covers only samples that exist, but it is divided by the requested count. For
    // example, count 10 from start 0 on a 4-sample vector divides the sum of those 4 samples by
    // 10.
    auto [s, e] = clip(v, start, start + std::max(count, 0));
    if (count <= 0) return 0.0;
    double sum = 0;
    for (int i = s; i < e; ++i) sum += v.at(i);
    return sum / count;
}

int scanRight(const Cubyte1Vect& v, int i, double level) {
    for (int k = std::max(i, 0); k < int(v.count()); ++k)
        if (v.at(k) >= level) return k;
    return i;
}

int scanLeft(const Cubyte1Vect& v, int i, double level) {
    // On an empty vector k starts at -1, so i comes back unchanged.
    for (int k = std::min(i, int(v.count()) - 1); k >= 0; --k)
        if (v.at(k) >= level) return k;
    return i;
}

RangeStats rangeStats(const Cubyte1Vect& v, int start, int end) {
    RangeStats stats;
    int n = int(v.count());
    if (n == 0) return stats;
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    double sum = 0;
    auto take = [&](int i) {
        int value = v.at(i);
        sum += value;
        stats.largest = std::max(stats.largest, value);
        stats.smallest = std::min(stats.smallest, value);
        ++stats.count;
    };
    // start == end is an empty range. With 10 samples, start 8 and end 2 take samples 8, 9, 0 and
    // 1, a count of 4.
    if (end >= start) {
        for (int i = start; i < end; ++i) take(i);
    } else {
        for (int i = start; i < n; ++i) take(i);
        for (int i = 0; i < end; ++i) take(i);
    }
    if (stats.count) stats.mean = sum / stats.count;
    return stats;
}

void smoothedDerivative(CdoubleVect& v) {
    std::vector<double>& d = v.values();
    size_t n = v.count();
    if (n < 2) {
        std::fill(d.begin(), d.end(), 0.0);
        return;
    }
    // The last step is taken before the loop overwrites d[n-2]. With input 0, 2, 6, 7: D[0] = 2,
    // then 0.5*(4+2) = 3, then 0.5*(1+3) = 2, and the last entry is 1.
    double lastStep = d[n - 1] - d[n - 2];
    d[0] = d[1] - d[0];
    // d[i] and d[i+1] still hold the input when step i is written.
    for (size_t i = 1; i + 1 < n; ++i) d[i] = 0.5 * ((d[i + 1] - d[i]) + d[i - 1]);
    d[n - 1] = lastStep;
}

CdoubleVect toDoubleVect(const Cubyte1Vect& v) {
    std::vector<double> samples(v.values().begin(), v.values().begin() + v.count());
    return CdoubleVect(std::move(samples));
}
