/*
 * Rank filters run as row kernels through apply3x3, which hands each row over with its padded
 * neighbours. MLULU chains five in-place passes, each reading the previous one's result.
 */
#include "core/analysis/filters/RankFilters.h"

#include "core/analysis/filters/FocusMeasures.h"
#include "core/analysis/filters/Neighbourhood3x3.h"

#include <algorithm>

namespace {

// Block (x, x+1) of two rows: its minimum or maximum. With edge replication
// the blocks that reach outside keep only the region's pixels.
template <bool Lower>
void l3u3Row(uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down, int w) {
    // Lower takes the block minima and keeps their maximum; upper swaps the two roles. A lone 200
    // among 10s lies in four blocks whose minima are all 10, so LowerL3 gives 10.
    auto pick = [](uint8_t a, uint8_t b) { return Lower ? std::min(a, b) : std::max(a, b); };
    auto keep = [](uint8_t a, uint8_t b) { return Lower ? std::max(a, b) : std::min(a, b); };
    for (int x = 0; x < w; ++x) {
        uint8_t upperLeft = pick(pick(up[x - 1], up[x]), pick(mid[x - 1], mid[x]));
        uint8_t upperRight = pick(pick(up[x], up[x + 1]), pick(mid[x], mid[x + 1]));
        uint8_t lowerLeft = pick(pick(mid[x - 1], mid[x]), pick(down[x - 1], down[x]));
        uint8_t lowerRight = pick(pick(mid[x], mid[x + 1]), pick(down[x], down[x + 1]));
        out[x] = keep(keep(upperLeft, upperRight), keep(lowerLeft, lowerRight));
    }
}

void min3x3Row(uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down, int w) {
    for (int x = 0; x < w; ++x) {
        uint8_t a = std::min({up[x - 1], up[x], up[x + 1]});
        uint8_t b = std::min({mid[x - 1], mid[x], mid[x + 1]});
        uint8_t c = std::min({down[x - 1], down[x], down[x + 1]});
        // The nine-pixel minimum; replicated edge pixels repeat region values and so cannot lower
        // it.
        out[x] = std::min({a, b, c});
    }
}

} // namespace

void LowerL3(CZRimage& region) {
    apply3x3(region, l3u3Row<true>);
}

void UpperU3(CZRimage& region) {
    apply3x3(region, l3u3Row<false>);
}

void Min3x3(CZRimage& region) {
    apply3x3(region, min3x3Row);
}

void MLULU(CZRimage& region) {
    // Each call overwrites region, so the smoother runs on the focus measure, with L3 taking out
    // peaks before U3 takes out pits.
    ModifiedLaplacian(region);
    LowerL3(region);
    UpperU3(region);
    LowerL3(region);
    UpperU3(region);
}
