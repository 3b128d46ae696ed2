#pragma once
// Points, rectangles and regions of the measuring shapes, in image pixels.
// A region is a rectangle, or with `round` the circle inscribed in it (centred
// in the rectangle, radius half its height).

#include "core/archive/Archive.h"

#include <cmath>
#include <cstdint>
#include <optional>

using DimPoint = ArchivePoint;
using DimRect = ArchiveRect;

struct DimPointD {
    double x = 0, y = 0;
};

// The usual rectangle test: left and top inside, right and bottom outside.
inline bool pointInRect(DimPoint p, const DimRect& r) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
bool pointInRegion(DimPoint p, const DimRect& region, bool round);
// The part of the segment a-b inside the region, as fractions t0 <= t1 along it; none when it misses.
std::optional<std::pair<double, double>> clipSegment(DimPointD a, DimPointD b, const DimRect& region,
                                                     bool round);
// Whether two rectangles share some area.
bool rectsIntersect(const DimRect& a, const DimRect& b);
// The rectangle with left <= right and top <= bottom.
DimRect normalised(const DimRect& r);
// A double truncated to int32, limited to its range (NaN gives 0).
int32_t truncToInt(double value);
