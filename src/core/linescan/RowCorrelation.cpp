// The signed correlogram of two rows. The products of every shift are summed
// with the shift as the inner loop, so each shift keeps its own accumulator
// and the compiler vectorises the loop without reordering any sum.

#include "core/linescan/RowCorrelation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr double NoPeakBelow = 1e-6;

// 1000 x r^2 from the sums of a window of h pairs; 0 for a flat window or a
// correlation that is not positive.
double scoreOf(double h, double sx, double sxx, double sy, double syy, double sxy) {
    const double cov = h * sxy - sx * sy;
    const double varX = h * sxx - sx * sx, varY = h * syy - sy * sy;
    if (!(cov > 0) || !(varX > 0) || !(varY > 0)) return 0.0;
    return std::min(1000.0, 1000.0 * (cov / varX) * (cov / varY));
}

// Products of x[0 .. h) with y[s .. s + h) for s = 0 ... h - 1, into sums[s].
void slidingProducts(const double* x, const double* y, size_t h, double* sums) {
    std::fill(sums, sums + h, 0.0);
    for (size_t j = 0; j < h; ++j) {
        const double xj = x[j];
        const double* yj = y + j;
        for (size_t s = 0; s < h; ++s) sums[s] += xj * yj[s];
    }
}

// prefix[i] = sum of v[0 .. i), square[i] the same of v^2.
void prefixSums(const double* v, size_t n, std::vector<double>& prefix, std::vector<double>& square) {
    prefix.assign(n + 1, 0.0);
    square.assign(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + v[i];
        square[i + 1] = square[i] + v[i] * v[i];
    }
}
} // namespace

void correlogramRow(const double* a, const double* b, size_t n, std::vector<double>& out) {
    const size_t h = n / 2;
    if (h < 2) {
        out.clear();
        return;
    }
    out.assign(2 * h - 1, 0.0);
    thread_local std::vector<double> pa, qa, pb, qb, forward, backward;
    prefixSums(a, n, pa, qa);
    prefixSums(b, n, pb, qb);
    forward.resize(h);
    backward.resize(h);
    slidingProducts(a, b, h, forward.data());  // a[0..h) with b[s..s+h)
    slidingProducts(b, a, h, backward.data()); // b[0..h) with a[m..m+h)
    const double hd = double(h);
    const double sxa = pa[h], sxxa = qa[h], syb = pb[h], syyb = qb[h];
    for (size_t s = 0; s < h; ++s) {
        out[h - 1 + s] = scoreOf(hd, sxa, sxxa, pb[s + h] - pb[s], qb[s + h] - qb[s], forward[s]);
        if (s > 0) out[h - 1 - s] = scoreOf(hd, pa[s + h] - pa[s], qa[s + h] - qa[s], syb, syyb, backward[s]);
    }
}

void smoothCorrelogram(std::vector<double>& row, const std::vector<double>& previous, double filter) {
    if (!(filter > 1) || previous.size() != row.size()) return;
    for (size_t j = 0; j < row.size(); ++j) {
        const double v = previous[j] + (row[j] - previous[j]) / filter;
        row[j] = std::clamp(std::isnan(v) ? DBL_MIN : v, DBL_MIN, DBL_MAX);
    }
}

CorrelationPeak findCorrelationPeak(const std::vector<double>& row, bool includeZero) {
    CorrelationPeak peak;
    const int m = int(row.size());
    if (m < 3) return peak;
    const int zero = (m - 1) / 2;
    int best = -1;
    for (int i = 0; i < m; ++i) {
        if (includeZero) {
            if (best < 0 || row[size_t(i)] > row[size_t(best)]) best = i;
            continue;
        }
        if (i == 0 || i == m - 1 || i == zero) continue;
        const double v = row[size_t(i)];
        if (v > row[size_t(i - 1)] && row[size_t(i + 1)] <= v && (best < 0 || v > row[size_t(best)]))
            best = i;
    }
    // The smoothing keeps values at the smallest normal double: that is no peak.
    if (best < 0 || !(row[size_t(best)] > NoPeakBelow)) return peak;
    peak.found = true;
    peak.index = best;
    peak.value = row[size_t(best)];
    peak.shift = best - zero;
    if (best > 0 && best < m - 1) {
        const double l = row[size_t(best - 1)], c = row[size_t(best)], r = row[size_t(best + 1)];
        const double curve = l - 2 * c + r;
        if (curve < 0) peak.shift += std::clamp(0.5 * (l - r) / curve, -0.5, 0.5);
    }
    return peak;
}
