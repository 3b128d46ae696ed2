#pragma once
// Synthetic line-scan material: red cells of varied size, depth and spacing
// moving along a straight line at a known number of points per row, for the
// velocity tests and benchmarks. Dense dark cells leave bright plasma gaps,
// as in a well-filled capillary. The same parameters give the same rows.

#include "core/image/CZRimage.h"

#include <cstdint>
#include <vector>

struct SynthStreakParams {
    uint64_t seed = 1;
    int points = 256; // points per row
    int rows = 1000;  // rows the cells must cover
    double speed = 1; // points per row, positive towards the line's end
    double noise = 0; // standard deviation of the pixel noise, grey levels
};

class SynthStreaks {
public:
    // False for parameters out of range (2 to 4096 points, 1 to 100000 rows,
    // |speed| up to 1000, non-negative noise).
    bool start(const SynthStreakParams& params);
    // Row t: the grey level at every point.
    void row(int t, std::vector<double>& out) const;
    // Row t as the first line of a grey frame `points` wide and 4 lines high
    // (the others mid-grey): a line from (0, 0) to (points - 1, 0) samples it.
    void frame(int t, CZRimage& out) const;

private:
    struct Cell {
        double centre, sigma, depth;
    };
    SynthStreakParams params_;
    std::vector<Cell> cells_; // sorted by centre
};
