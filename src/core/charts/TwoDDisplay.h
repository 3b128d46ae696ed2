#pragma once
// How a two-dimensional trace (several values per sample) shows as a picture:
// each value becomes one of 256 grey levels, (value - floor) x 256 / full scale,
// limited to 0 ... 255. A C2DTrace keeps its full scale in p1 and its floor in
// p5; other traces use the range of their element type.

#include "core/charts/ZRTrace.h"

#include <cstdint>

struct TwoDScaling {
    double fullScale = 256.0;
    double floor = 0.0;
    uint8_t level(double value) const;
};

TwoDScaling twoDScaling(const ZRTrace& trace);
