#pragma once
// Points, rectangles and regions of the measuring shapes, in image pixels.
// A region is a rectangle, or with `round` the circle inscribed in it (centred
// in the rectangle, radius half its height).

#include "core/archive/Archive.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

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
// The part of a polygon (its ring, without the closing point) inside the
// region: the rectangle, or the polygon of 64 corners on the round region's
// circle (Sutherland-Hodgman against each edge). Empty when nothing is inside.
std::vector<DimPointD> clipPolygon(const std::vector<DimPointD>& ring, const DimRect& region, bool round);
// The round region's circle.
struct RegionCircle {
    double cx = 0, cy = 0, r = 0;
};
RegionCircle regionCircle(const DimRect& region);
// Whether two rectangles share some area.
bool rectsIntersect(const DimRect& a, const DimRect& b);
// The rectangle with left <= right and top <= bottom.
DimRect normalised(const DimRect& r);
// A double truncated to int32, limited to its range (NaN gives 0).
int32_t truncToInt(double value);
