/*
 * Implements the block matcher from AmcBlockMatch.h. The constructor turns the settings'
 * percentages into a centred window and search half-ranges, and for random sampling draws the
 * sample points once. match tries shifts on a grid of `resolution_` within the half-ranges, asking
 * sum for each and keeping the smallest. sum picks rows, a grid or the stored points by method and
 * step, adding capped squared differences.
 */
#include "core/dynamic/AmcBlockMatch.h"

#include "core/image/CZRimage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// splitmix64: a small generator whose sequence depends only on its seed, so a
// run with random points repeats exactly.
uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int percentOf(int size, double percent) {
    // A non-finite percent gives 0; others are clamped to 0..100 and truncated, e.g. 640 at 12.5
    // gives 80.
    return std::isfinite(percent) ? int(size * std::clamp(percent, 0.0, 100.0) / 100) : 0;
}

// Sum of squared differences, each difference capped at `clip`.
uint32_t ssdRun(const uint8_t* a, const uint8_t* b, int n, int clip) {
    uint32_t s = 0;
    for (int i = 0; i < n; ++i) {
        const int d = std::min(std::abs(int(a[i]) - int(b[i])), clip);
        s += uint32_t(d * d);
    }
    return s;
}
} // namespace

AmcBlockMatcher::AmcBlockMatcher(const AmcSettings& s, int width, int height)
    : width_(width), height_(height) {
    // The window is at least one pixel on a non-empty image and never wider than it: width 640 at
    // 50 gives 320, so left_ is 160.
    bw_ = std::clamp(percentOf(width, s.window), std::min(width, 1), width);
    bh_ = std::clamp(percentOf(height, s.window), std::min(height, 1), height);
    left_ = (width - bw_) / 2;
    top_ = (height - bh_) / 2;
    rx_ = percentOf(width, s.range);
    ry_ = percentOf(height, s.range);
    resolution_ = std::max(s.resolution, 1);
    // A cap of 0 or 255 and above means no cap, since 255 is the largest byte difference.
    clip_ = s.blockClip > 0 && s.blockClip < 255 ? s.blockClip : 255;
    step_ = std::max(s.step, 1);
    method_ = s.method;
    if (method_ == AmcSampling::RandomPoints && step_ > 1) {
        // As many points as the grid of points would sample, spread at random
        // over the window; the seed is made of the step and the window size.
        const int64_t n = std::max<int64_t>(1, int64_t(bw_) * bh_ / (int64_t(step_) * step_));
        // The seed depends only on step and window size, so equal settings always sample the same
        // points.
        uint64_t state = uint64_t(step_) * 0x100000001B3ull ^ uint64_t(bw_) << 20 ^ uint64_t(bh_);
        points_.reserve(size_t(n));
        for (int64_t i = 0; i < n && bw_ > 0 && bh_ > 0; ++i) {
            const int x = int(nextRandom(state) % uint64_t(bw_));
            const int y = int(nextRandom(state) % uint64_t(bh_));
            points_.emplace_back(x, y);
        }
        // Sorting by row, then column, visits the samples in storage order.
        std::sort(points_.begin(), points_.end(), [](auto a, auto b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
    }
}

uint64_t AmcBlockMatcher::sum(const CZRimage& base, const CZRimage& frame, int sx, int sy) const {
    const int bpp = base.bytesPerPixel;
    uint64_t total = 0;
    auto pixel = [&](int x, int y) {
        const uint8_t* a = base.row(top_ + y) + size_t(left_ + x) * bpp;
        const uint8_t* b = frame.row(top_ + y + sy) + size_t(left_ + x + sx) * bpp;
        total += ssdRun(a, b, bpp, clip_);
    };
    // At step 1 every method compares every pixel, so whole window rows are compared at once.
    if (step_ == 1 || method_ == AmcSampling::GridOfLines) {
        for (int y = 0; y < bh_; y += step_)
            total += ssdRun(base.row(top_ + y) + size_t(left_) * bpp,
                            frame.row(top_ + y + sy) + size_t(left_ + sx) * bpp, bw_ * bpp, clip_);
    } else if (method_ == AmcSampling::RandomPoints) {
        // Points are relative to the window and may repeat; a repeated point counts once per
        // occurrence.
        for (auto [x, y] : points_) pixel(x, y);
    } else {
        for (int y = 0; y < bh_; y += step_)
            for (int x = 0; x < bw_; x += step_) pixel(x, y);
    }
    return total;
}

bool AmcBlockMatcher::match(const CZRimage& base, const CZRimage& frame, int& sx, int& sy) const {
    sx = sy = 0;
    if (!base.data || !frame.data || base.width != width_ || base.height != height_ ||
        frame.width != width_ || frame.height != height_ || frame.bytesPerPixel != base.bytesPerPixel)
        return false;
    // Shifts that keep the whole window inside the frame.
    const int minX = -left_, maxX = width_ - bw_ - left_;
    const int minY = -top_, maxY = height_ - bh_ - top_;
    uint64_t best = std::numeric_limits<uint64_t>::max();
    // The upper bound is excluded: a half-range of 4 at resolution 2 tries -4, -2, 0 and 2.
    for (int y = -ry_; y < ry_; y += resolution_) {
        if (y < minY || y > maxY) continue;
        for (int x = -rx_; x < rx_; x += resolution_) {
            if (x < minX || x > maxX) continue;
            const uint64_t s = sum(base, frame, x, y);
            // Strict comparison keeps the first shift tried among equal sums, the one with the
            // smallest y, then x.
            if (s < best) {
                best = s;
                sx = x;
                sy = y;
            }
        }
    }
    // When no shift lies in range the result stays (0, 0) and is still reported as found.
    return true;
}
