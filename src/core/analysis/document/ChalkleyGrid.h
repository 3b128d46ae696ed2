#pragma once
// The Chalkley grid picture shipped as "chalkley.wmf": a circle with points
// scattered at random inside it, for counting the points that fall on
// capillaries. Deterministic for a given seed, so the shipped file can be
// rebuilt byte for byte.

#include "core/analysis/document/GridMetafile.h"

#include <cstdint>
#include <vector>

struct ChalkleyGridSpec {
    uint32_t seed = 1985;
    int points = 25;
    int extent = 1000;     // picture window: 0..extent in x and y
    int dotRadius = 8;     // in picture units
    DrawColour colour = 0; // pen and dot colour
};

// The points (picture units), at least one dot diameter inside the circle.
std::vector<DrawPoint> chalkleyPoints(const ChalkleyGridSpec& grid);
// The metafile: window origin and extent, a hollow circle filling the window,
// and one filled dot per point.
std::vector<uint8_t> chalkleyGridMetafile(const ChalkleyGridSpec& grid = {});
