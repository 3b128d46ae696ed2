#pragma once
// The automatic threshold: iterated intermeans over the grey-level histogram.
//
// t starts at the mean grey level; each round t' = m1 + m2 with
// m1 = sum(h[g] g, g <= t) / (2 sum(h[g], g <= t)) and m2 the same over g > t,
// in integer division, until t' = t. After 40 rounds without that, or when one
// side of t holds no pixel, t is the mean and the result is not converged.

#include "core/image/CZRimage.h"

#include <array>
#include <cstdint>

struct ThresholdResult {
    uint8_t threshold = 0;
    bool converged = false;
};

using GreyHistogram = std::array<int64_t, 256>;

ThresholdResult IntermeansThreshold(const CZRimage& image);
ThresholdResult intermeansOfHistogram(const GreyHistogram& histogram);
GreyHistogram greyHistogram(const CZRimage& image);
