/*
 * Golden-section search over integer positions, one evaluation per call to next(). lo_ and hi_
 * bracket the maximum, x_ holds the best position so far, and probe_ sits on the other side of x_.
 * Each value narrows the bracket until it fits within tolerance_.
 */
#include "core/acquisition/GoldenSearch.h"

#include <cmath>

namespace {
int32_t truncated(double value) {
    return int32_t(std::trunc(value));
}
} // namespace

// Truncates toward zero: over [0, 100] towardsLo gives 38 and towardsHi gives 61.
int32_t GoldenSearch::towardsLo() const {
    return truncated(lo_ + Ratio * (double(hi_) - lo_));
}

int32_t GoldenSearch::towardsHi() const {
    return truncated(hi_ - Ratio * (double(hi_) - lo_));
}

void GoldenSearch::init(int32_t lo, int32_t hi) {
    lo_ = lo;
    hi_ = hi;
    x_ = probe_ = towardsLo();
    bestValue_ = 0.0;
    first_ = true;
}

int32_t GoldenSearch::next(double value) {
    if (first_) {
        // The first value is the one at x itself.
        first_ = false;
        bestValue_ = value;
        probe_ = towardsHi();
        return probe_;
    }
    if (int64_t(hi_) - lo_ <= tolerance_) {
        probe_ = int32_t(lo_ + (int64_t(hi_) - lo_) / 2);
        return probe_;
    }
    // When the probe is on the wider side of x_ and scores better, x_ moves there. For example,
    // with x = 38 and probe 61 in [0, 100], a better value gives [38, 100] and the next probe is
    // 76. A worse one gives [0, 61] and the next probe is 23.
    const bool moreAbove = int64_t(hi_) - x_ > int64_t(x_) - lo_;
    if (value > bestValue_) {
        bestValue_ = value;
        if (moreAbove) {
            lo_ = x_;
            x_ = probe_;
            probe_ = towardsHi();
        } else {
            hi_ = x_;
            x_ = probe_;
            probe_ = towardsLo();
        }
    } else if (moreAbove) {
        hi_ = probe_;
        probe_ = towardsLo();
    } else {
        lo_ = probe_;
        probe_ = towardsHi();
    }
    return probe_;
}
