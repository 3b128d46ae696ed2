#pragma once
// Golden-section search for the maximum of a function over integer positions,
// driven one evaluation at a time: the caller evaluates at `probe()`, passes the
// value to next(), and stops when next() returns the probe it was given. The
// focus controller moves its drive to each probe; the chart's maximum search
// reads a trace sample there.

#include <cstdint>

class GoldenSearch {
public:
    // (3 - sqrt(5)) / 2
    static constexpr double Ratio = 0.38196601124999996;

    explicit GoldenSearch(int32_t tolerance = 0) : tolerance_(tolerance) {}

    void setTolerance(int32_t tolerance) { tolerance_ = tolerance; }
    int32_t tolerance() const { return tolerance_; }

    void init(int32_t lo, int32_t hi);
    // The value at the current probe; returns the next probe.
    int32_t next(double value);

    int32_t probe() const { return probe_; }
    int32_t best() const { return x_; } // the best position so far
    double bestValue() const { return bestValue_; }
    int32_t lo() const { return lo_; }
    int32_t hi() const { return hi_; }

private:
    int32_t towardsLo() const;
    int32_t towardsHi() const;

    int32_t tolerance_;
    int32_t lo_ = 0, hi_ = 0, x_ = 0, probe_ = 0;
    double bestValue_ = 0.0;
    bool first_ = true;
};

struct GoldenSearchResult {
    int32_t position = 0;
    double value = 0.0;
    int evaluations = 0;
};

// Runs the search over [lo, hi] with `evaluate` until it settles; at most
// `maxEvaluations` calls, so a function that never lets it settle still ends.
template <typename F>
GoldenSearchResult goldenSearchMaximum(int32_t lo, int32_t hi, int32_t tolerance, F evaluate,
                                       int maxEvaluations = 1000) {
    GoldenSearch search(tolerance);
    search.init(lo, hi);
    GoldenSearchResult result;
    int32_t probe = search.probe();
    while (result.evaluations < maxEvaluations) {
        ++result.evaluations;
        int32_t nextProbe = search.next(evaluate(probe));
        if (nextProbe == probe) break;
        probe = nextProbe;
    }
    result.position = search.best();
    result.value = search.bestValue();
    return result;
}
