/*
 * Generates line-scan rows from one fixed list of cells built by start. Each row shifts the whole
 * list by speed times the row index. It then subtracts a Gaussian dip for each nearby cell from a
 * level of 200. row and frame read only what start stored.
 */
#include "core/synth/SynthStreaks.h"

#include "core/synth/SynthScene.h"

#include <algorithm>
#include <cmath>

bool SynthStreaks::start(const SynthStreakParams& p) {
    // The negated comparisons also reject NaN speed or noise.
    if (p.points < 2 || p.points > 4096 || p.rows < 1 || p.rows > 100000 || !(std::fabs(p.speed) <= 1000) ||
        !(p.noise >= 0))
        return false;
    params_ = p;
    cells_.clear();
    // Cells over every position that passes the line during the rows.
    const double travel = std::fabs(p.speed) * p.rows;
    // The cells span travel + 40 past both ends, so x - shift stays covered for every row in
    // either direction: speed 1 over 1000 rows with 256 points spans -1040 to 1296.
    const double from = -travel - 40, to = p.points + travel + 40;
    SynthRandom random = SynthRandom::of(p.seed, 0);
    // Positive steps keep cells_ sorted for the lower_bound in row.
    for (double c = from + random.uniform(0, 6); c < to; c += random.uniform(5, 13))
        cells_.push_back({c, random.uniform(1.1, 2.2), random.uniform(60, 130)});
    return true;
}

void SynthStreaks::row(int t, std::vector<double>& out) const {
    out.assign(size_t(params_.points), 0.0);
    const double shift = params_.speed * t;
    // Each row has its own stream, 1 + t, so a row comes out the same in whatever order rows are
    // asked.
    SynthRandom noise = SynthRandom::of(params_.seed, 1 + uint64_t(t));
    for (int x = 0; x < params_.points; ++x) {
        // A cell at c shows at c + shift.
        const double at = x - shift;
        // Cells more than 10 away are ignored; with sigma at most 2.2 that is beyond 4.5 sigma.
        auto first = std::lower_bound(cells_.begin(), cells_.end(), at - 10,
                                      [](const Cell& cell, double v) { return cell.centre < v; });
        double value = 200;
        for (auto it = first; it != cells_.end() && it->centre < at + 10; ++it) {
            const double d = (at - it->centre) / it->sigma;
            // A cell of depth 100 centred exactly on the point leaves 100.
            value -= it->depth * std::exp(-0.5 * d * d);
        }
        if (params_.noise > 0) value += params_.noise * noise.gaussian();
        out[size_t(x)] = std::clamp(value, 0.0, 255.0);
    }
}

void SynthStreaks::frame(int t, CZRimage& out) const {
    out.resize(params_.points, 4);
    std::vector<double> values;
    row(t, values);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < params_.points; ++x)
            out.row(y)[x] = uint8_t(y == 0 ? std::lround(values[size_t(x)]) : 128);
}
