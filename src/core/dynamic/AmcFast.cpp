#include "core/dynamic/AmcFast.h"

#include "core/image/CZRimage.h"
#include "core/image/SimdLanes.h"
#include "core/shell/NumberText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace {
constexpr int MinClip = 8;

// Sum of squared differences of two byte runs, each difference capped at
// `clip` when it is below 255; written plainly for the vectoriser (16-bit
// lanes: the cap is a minimum of magnitudes, then one multiply-add), built
// for each processor's widest vectors.
struct SsdRun {
    template <int L>
    [[gnu::always_inline]] static void run(const uint8_t* a, const uint8_t* b, int n, int clip,
                                           uint32_t* out) {
        uint32_t sum = 0;
        if (clip >= 255) {
            for (int i = 0; i < n; ++i) {
                const int d = int(a[i]) - int(b[i]);
                sum += uint32_t(d * d);
            }
        } else {
            const int16_t c = int16_t(clip);
            for (int i = 0; i < n; ++i) {
                const int16_t d = int16_t(std::min<int16_t>(int16_t(std::abs(int16_t(a[i] - b[i]))), c));
                sum += uint32_t(d * d);
            }
        }
        *out = sum;
    }
};

uint32_t ssdRun(const uint8_t* a, const uint8_t* b, int n, int clip) {
    uint32_t sum = 0;
    simd::runWidest<SsdRun>(a, b, n, clip, &sum);
    return sum;
}

// One output row of the 1 3 3 1 binning of grey rows (columns summed first).
struct BinGreyRow {
    template <int L>
    [[gnu::always_inline]] static void run(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2,
                                           const uint8_t* r3, int n, uint16_t* col, uint8_t* row, int w) {
        for (int i = 0; i < n; ++i) col[i] = uint16_t(r0[i] + 3 * (r1[i] + r2[i]) + r3[i]);
        for (int x = 1; x < w - 1; ++x)
            row[x] = uint8_t((col[2 * x - 1] + 3 * (col[2 * x] + col[2 * x + 1]) + col[2 * x + 2] + 32) >> 6);
    }
};

// A region at a level, kept inside the base.
struct LevelRect {
    int left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};

LevelRect atLevel(const AmcLevel& level, const AmcRegion& region) {
    const int d = level.divisor;
    return {std::max(region.left / d, 0), std::max(region.top / d, 0),
            std::min(region.right / d, level.base.width), std::min(region.bottom / d, level.base.height)};
}

// The directions of the descent: 0 (-1,+1), 1 (0,+1), 2 (+1,+1), 3 (+1,0),
// 4 (+1,-1), 5 (0,-1), 6 (-1,-1), 7 (-1,0).
constexpr int StepX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int StepY[8] = {1, 1, 1, 0, -1, -1, -1, 0};
// Equal costs go to the neighbour first in this order.
constexpr int NeighbourOrder[8] = {2, 3, 1, 0, 4, 7, 5, 6};
} // namespace

double amcCost(const AmcLevel& level, int dx, int dy, uint32_t& flags, std::ostream* log) {
    const CZRimage& base = level.base;
    const CZRimage& frame = level.frame;
    const int bpp = frame.bytesPerPixel;
    const int clip = level.clip > 0 && level.clip < 255 ? level.clip : 255;
    uint64_t sum = 0, count = 0;
    if (base.data && frame.data && base.bytesPerPixel == bpp)
        for (size_t r = 0; r < level.regions.size(); ++r) {
            const LevelRect g = atLevel(level, level.regions[r]);
            if (g.empty() || g.left - dx < 0 || g.right - dx > frame.width || g.top - dy < 0 ||
                g.bottom - dy > frame.height)
                continue;
            const int run = (g.right - g.left) * bpp;
            uint64_t regionSum = 0;
            for (int y = g.top; y < g.bottom; ++y)
                regionSum += ssdRun(base.row(y) + size_t(g.left) * bpp,
                                    frame.row(y - dy) + size_t(g.left - dx) * bpp, run, clip);
            const uint64_t regionCount = uint64_t(run) * uint64_t(g.bottom - g.top);
            sum += regionSum;
            count += regionCount;
            if (log)
                *log << ",[" << r << "]," << fixedText(double(regionSum) / double(regionCount), 1) << '\n';
        }
    if (count == 0) {
        flags |= AmcFailure::NoRects;
        return AmcWorstCost;
    }
    return double(sum) / double(count);
}

namespace {
// The plain mean squared difference at an offset whose cost under the
// level's clip is `cost`.
double plainCost(const AmcLevel& level, int x, int y, uint32_t& flags, double cost) {
    if (level.clip <= 0 || level.clip >= 255 || cost >= AmcWorstCost) return cost;
    AmcLevel plain = level;
    plain.clip = 0;
    return amcCost(plain, x, y, flags);
}
} // namespace

double amcDescend(const AmcLevel& level, int& x, int& y, uint32_t& flags, std::ostream* log) {
    // Positions are revisited from the neighbours: remember what each cost.
    std::unordered_map<uint64_t, double> known;
    auto cost = [&](int px, int py) {
        const uint64_t key = uint64_t(uint32_t(px)) << 32 | uint32_t(py);
        auto it = known.find(key);
        if (it != known.end()) return it->second;
        const double c = amcCost(level, px, py, flags, log);
        known.emplace(key, c);
        return c;
    };
    // Steepest descent: a walk that takes the first neighbour not worse stops
    // in the next valley of periodic content (cells along a limb) and misses
    // the true offset by whole periods.
    const int maxMoves = level.frame.width + level.frame.height;
    double best = cost(x, y);
    int moves = 0;
    for (;;) {
        int taken = -1;
        double lowest = best;
        for (int k : NeighbourOrder) {
            const double c = cost(x + StepX[k], y + StepY[k]);
            if (c < lowest) {
                lowest = c;
                taken = k;
            }
        }
        if (taken < 0) break;
        x += StepX[taken];
        y += StepY[taken];
        best = lowest;
        if (++moves >= maxMoves) {
            flags |= AmcFailure::Wandered;
            break;
        }
    }
    const double msd = moves >= maxMoves ? AmcWorstCost : plainCost(level, x, y, flags, best);
    if (log) *log << fixedText(msd, 1) << ',' << x << ',' << y << ',' << moves << '\n';
    return msd;
}

namespace {
// The offsets at which every region lies inside the frame; false when there are none.
bool fittingOffsets(const AmcLevel& level, int& minX, int& maxX, int& minY, int& maxY) {
    minX = INT_MIN, maxX = INT_MAX, minY = INT_MIN, maxY = INT_MAX;
    bool any = false;
    for (const AmcRegion& region : level.regions) {
        const LevelRect g = atLevel(level, region);
        if (g.empty()) continue;
        any = true;
        minX = std::max(minX, g.right - level.frame.width);
        maxX = std::min(maxX, g.left);
        minY = std::max(minY, g.bottom - level.frame.height);
        maxY = std::min(maxY, g.top);
    }
    return any && minX <= maxX && minY <= maxY;
}
} // namespace

double amcExhaustive(const AmcLevel& level, int& x, int& y, uint32_t& flags) {
    int minX, maxX, minY, maxY;
    if (!fittingOffsets(level, minX, maxX, minY, maxY)) {
        flags |= AmcFailure::NoRects;
        return AmcWorstCost;
    }
    double bestRms = 0, bestCost = AmcWorstCost;
    bool found = false;
    for (int py = minY; py <= maxY; ++py)
        for (int px = minX; px <= maxX; ++px) {
            uint32_t ignored = 0;
            const double c = amcCost(level, px, py, ignored);
            const double rms = std::min(std::sqrt(c), 255.0);
            if (!found || rms < bestRms) {
                found = true;
                bestRms = rms;
                bestCost = c;
                x = px;
                y = py;
            }
        }
    return plainCost(level, x, y, flags, bestCost);
}

bool amcCostSurface(const AmcLevel& level, CZRimage& map, int& zeroX, int& zeroY) {
    int minX, maxX, minY, maxY;
    if (!fittingOffsets(level, minX, maxX, minY, maxY)) return false;
    if (!map.resizedata(maxX - minX + 1, maxY - minY + 1, 1)) return false;
    map.colourSet = ColourSet::Grey;
    for (int dy = minY; dy <= maxY; ++dy) {
        uint8_t* row = map.row(dy - minY);
        for (int dx = minX; dx <= maxX; ++dx) {
            uint32_t ignored = 0;
            const double rms = std::sqrt(amcCost(level, dx, dy, ignored));
            row[dx - minX] = uint8_t(std::min(int(4 * rms), 255));
        }
    }
    zeroX = -minX;
    zeroY = -minY;
    return true;
}

bool amcBin2x2(CZRimage& out, const CZRimage& source) {
    if (!source.data || &out == &source) return false;
    const int sw = source.width, sh = source.height;
    const int w = sw / 2, h = sh / 2, bpp = source.bytesPerPixel;
    if (w < 1 || h < 1 || !out.resizedata(w, h, bpp)) return false;
    out.colourSet = source.colourSet == ColourSet::Bayer ? ColourSet::Grey : source.colourSet;
    out.fieldMode = source.fieldMode;
    out.frameNumber = source.frameNumber;
    out.xOrigin = source.xOrigin / 2;
    out.yOrigin = source.yOrigin / 2;
    // Weights 1 3 3 1 over the rows and columns 2x-1 .. 2x+2 (edges repeated):
    // the 2 x 2 block and half of each neighbour, which keeps patterns finer
    // than the coarse grid from folding back as false matches.
    std::vector<uint16_t> column(size_t(sw) * bpp);
    uint16_t* col = column.data();
    auto at = [&](int x, int c) { return int(col[size_t(std::clamp(x, 0, sw - 1) * bpp + c)]); };
    for (int y = 0; y < h; ++y) {
        const uint8_t* r0 = source.row(std::max(2 * y - 1, 0));
        const uint8_t* r1 = source.row(2 * y);
        const uint8_t* r2 = source.row(2 * y + 1);
        const uint8_t* r3 = source.row(std::min(2 * y + 2, sh - 1));
        const int n = sw * bpp;
        uint8_t* row = out.row(y);
        auto edge = [&](int x) {
            for (int c = 0; c < bpp; ++c)
                row[x * bpp + c] = uint8_t(
                    (at(2 * x - 1, c) + 3 * (at(2 * x, c) + at(2 * x + 1, c)) + at(2 * x + 2, c) + 32) >> 6);
        };
        if (bpp == 1) {
            // The hot path: plain loads the vectoriser handles.
            simd::runWidest<BinGreyRow>(r0, r1, r2, r3, n, col, row, w);
        } else {
            for (int i = 0; i < n; ++i) col[i] = uint16_t(r0[i] + 3 * (r1[i] + r2[i]) + r3[i]);
            for (int x = 1; x < w - 1; ++x) edge(x);
        }
        edge(0);
        if (w > 1) edge(w - 1);
    }
    return true;
}

bool amcBuildPyramid(const CZRimage& image, CZRimage (&pyramid)[3]) {
    return amcBin2x2(pyramid[0], image) && amcBin2x2(pyramid[1], pyramid[0]) &&
           amcBin2x2(pyramid[2], pyramid[1]);
}

double amcNoiseLevel(const CZRimage& image) {
    if (!image.data || image.width < 3 || image.height < 3) return 0;
    // The mask 1 -2 1 / -2 4 -2 / 1 -2 1 answers 0 to planes and to straight
    // shading; on noise of deviation s its answer has deviation 6 s. A
    // histogram keeps the median cheap.
    const int bpp = image.bytesPerPixel, w = image.width, h = image.height;
    std::vector<uint32_t> histogram(16 * 255 + 1);
    uint64_t n = 0;
    for (int y = 1; y < h - 1; ++y) {
        const uint8_t *r0 = image.row(y - 1), *r1 = image.row(y), *r2 = image.row(y + 1);
        for (int i = bpp; i < (w - 1) * bpp; ++i) {
            const int v = r0[i - bpp] - 2 * r0[i] + r0[i + bpp] -
                          2 * (r1[i - bpp] - 2 * r1[i] + r1[i + bpp]) + r2[i - bpp] - 2 * r2[i] + r2[i + bpp];
            ++histogram[size_t(std::abs(v))];
            ++n;
        }
    }
    uint64_t seen = 0;
    size_t median = 0;
    while (median + 1 < histogram.size() && (seen += histogram[median]) < (n + 1) / 2) ++median;
    // For a normal variable the median of the absolute value is 0.6745 deviations.
    return double(median) / (0.6745 * 6);
}

bool amcPrepareBase(AmcSettings& s) {
    if (!amcBuildPyramid(s.base, s.basePyramid)) return false;
    // Capped at full size too: the gaps flowing in the blood columns carry
    // far more contrast than the walls' meander and the skin's relief that
    // decide the last pixel; capped they add a bounded amount whatever the
    // offset, while a stationary edge a pixel off still costs up to the cap
    // along all its length.
    const CZRimage* images[4] = {&s.base, &s.basePyramid[0], &s.basePyramid[1], &s.basePyramid[2]};
    for (int i = 0; i < 4; ++i) {
        // The difference of two pictures with noise s has deviation s * sqrt 2.
        const double deviation = amcNoiseLevel(*images[i]) * std::numbers::sqrt2;
        s.clips[i] = std::max(int(std::ceil(2.5 * deviation)), MinClip);
    }
    return true;
}

namespace {
// From an offset found at 1/8 through 1/4 and 1/2 to full size; false at the
// first level whose fit is not below the threshold. `fit` is the last level's.
bool refine(AmcSettings& s, const CZRimage& frame, int& x, int& y, double& fit, std::ostream* log) {
    const char* names[3] = {"bin2,", "bin1,", "bin0,"};
    const CZRimage* bases[3] = {&s.basePyramid[1], &s.basePyramid[0], &s.base};
    const CZRimage* frames[3] = {&s.framePyramid[1], &s.framePyramid[0], &frame};
    for (int i = 0; i < 3; ++i) {
        x *= 2;
        y *= 2;
        if (log) *log << names[i] << x << ',' << y << '\n';
        const AmcLevel level{*bases[i], *frames[i], s.regions, 4 >> i, s.clips[2 - i]};
        fit = amcDescend(level, x, y, s.failFlags, log);
        if (!(fit < s.thresholdsq)) return false;
    }
    return true;
}
} // namespace

bool amcFastAlign(AmcSettings& s, CZRimage& frame, int frameIndex, std::ostream* log) {
    s.failFlags = 0;
    bool success = amcBuildPyramid(frame, s.framePyramid);
    if (log) *log << ',' << s.dx << ',' << s.dy << '\n';
    int x = s.dx / 8, y = s.dy / 8;
    if (success) {
        if (log) *log << "bin3," << x << ',' << y << '\n';
        const AmcLevel eighth{s.basePyramid[2], s.framePyramid[2], s.regions, 8, s.clips[3]};
        bool searched = false;
        if (amcDescend(eighth, x, y, s.failFlags, log) > s.thresholdsq) {
            amcExhaustive(eighth, x, y, s.failFlags);
            searched = true;
            if (log) *log << "FULL," << x << ',' << y << '\n';
        }
        double fit = AmcWorstCost;
        success = refine(s, frame, x, y, fit, log);
        // A descent that found a fair fit at 1/8 in the wrong place (a sudden
        // jump, a neighbouring loop) is caught by a finer level, or passes
        // the threshold with a fit far worse than the last frame's (the
        // columns of the next loop, a few rows along, are much alike): search
        // 1/8 everywhere once and keep the better fit.
        const bool doubtful = success && s.lastFit > 0 && fit > 4 * s.lastFit;
        if ((!success || doubtful) && !searched) {
            int sx = s.dx / 8, sy = s.dy / 8;
            amcExhaustive(eighth, sx, sy, s.failFlags);
            if (log) *log << "FULL," << sx << ',' << sy << '\n';
            double searchedFit = AmcWorstCost;
            if (refine(s, frame, sx, sy, searchedFit, log) && (!success || searchedFit < fit)) {
                success = true;
                x = sx;
                y = sy;
                fit = searchedFit;
            }
        }
        if (success) s.lastFit = fit;
    }
    if (success) {
        frame.xOrigin = s.base.xOrigin + x;
        frame.yOrigin = s.base.yOrigin + y;
        s.dx = x;
        s.dy = y;
        s.lastGoodMatch = frameIndex;
        return true;
    }
    frame.xOrigin = s.base.xOrigin + s.dx;
    frame.yOrigin = s.base.yOrigin + s.dy;
    if (s.failFlags == 0) s.failFlags = AmcFailure::Threshold;
    if (log) *log << "!success," << s.failFlags << '\n';
    return false;
}
