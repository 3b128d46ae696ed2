#pragma once
// Local minima of a grey image, for marking capillaries by their darkest point.
//
// Within tolerance: on a hexagonal grid (odd rows taken as shifted half a pixel
// right, so each pixel has six neighbours), interior pixels below the threshold
// and not above any neighbour are candidates, taken lowest first. A candidate's
// plateau grows over pixels within [v, v + tolerance] (pixels on the image
// border join but do not grow further); it is rejected when the growth meets a
// lower pixel or one claimed by an earlier minimum. The grown pixels are claimed
// either way. An accepted minimum sits on the value-v pixel nearest to the
// centroid of its value-v pixels.
//
// Within window: a pixel below the threshold is a minimum when no pixel of the
// w x h window around it (columns x - w/2 .. x - w/2 + w - 1, rows likewise,
// clipped to the image) is lower. Touching (8-connected) minimum pixels of equal
// value are merged into one point at the first of them in raster order; the
// points are sorted by value, then by row and column.
//
// Coordinates are those of the image given (a child view: relative to its corner).

#include "core/image/CZRimage.h"

#include <vector>

struct MinimumPoint {
    int x = 0, y = 0;
    int value = 0;
    bool operator==(const MinimumPoint&) const = default;
};

std::vector<MinimumPoint> FindMinimaTolerance(const CZRimage& image, int threshold, int tolerance);
std::vector<MinimumPoint> FindMinimaWindow(const CZRimage& image, int width, int height, int threshold);
