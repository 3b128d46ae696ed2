/*
 * twoDScaling chooses the full scale and floor a trace's values map onto, and level turns one
 * value into a grey level with them.
 */
#include "core/charts/TwoDDisplay.h"

#include "core/charts/C2DTrace.h"

#include <cmath>

uint8_t TwoDScaling::level(double value) const {
    // Example: full scale 1000, floor 0 and value 500 give 128.
    const double v = std::floor((value - floor) * 256.0 / fullScale);
    // Values below the floor, and NaN, give 0.
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : uint8_t(v);
}

TwoDScaling twoDScaling(const ZRTrace& trace) {
    TwoDScaling s;
    if (const auto* twoD = dynamic_cast<const C2DTrace*>(&trace)) {
        if (twoD->p1 > 0 && std::isfinite(twoD->p1)) s.fullScale = twoD->p1;
        if (std::isfinite(twoD->p5)) s.floor = twoD->p5;
        return s;
    }
    // Two-byte elements span 65536 levels.
    if (trace.vector && trace.vector->elementSize() == 2) s.fullScale = 65536.0;
    return s;
}
