#pragma once
// Integer division of a window sum by its pixel count as one multiplication.
//
// For 0 <= s <= 255 n, trunc(s * r) equals s / n (integer division) when r is
// the floating value just above 1/n: r >= 1/n keeps exact multiples from
// falling below, and r exceeds 1/n by at most 1.5 units in the last place, so
// s * r stays below the next integer while (s / n + 1) times that excess, plus
// half a unit of the rounded product, is under 1/n. In float (24 bits) that
// holds up to n = 16384; in double up to far beyond any window. The sum must
// itself be exact in the type (below 2^24 for float).

#include <cmath>

constexpr int FloatReciprocalLimit = 16384;

template <class Real> inline Real reciprocalAbove(long long n) {
    return std::nextafter(Real(1) / Real(n), Real(INFINITY));
}
