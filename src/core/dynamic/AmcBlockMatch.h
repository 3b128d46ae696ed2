#pragma once
// The block-matching movement-correction engine ("Original method"): a window
// of the base, centred, compared with the frame at every shift of the search
// range, sampled by a pattern; the shift of the smallest sum of squared
// differences wins. Each difference counts in full up to the run's
// `blockClip` (a few noise deviations): content that moved on its own, the
// gaps flowing along a vessel, then adds a bounded amount whatever the shift.
//
// A shift (sx, sy) compares base pixel p with frame pixel p + (sx, sy), so the
// frame's offset is the base's minus the shift. Shifts that would take a
// sample outside the frame are not tried.

#include "core/dynamic/AmcSettings.h"

#include <vector>

class CZRimage;

class AmcBlockMatcher {
public:
    // Window, range, resolution, step and method from the settings, for frames
    // of the given size (y in stored rows).
    AmcBlockMatcher(const AmcSettings& settings, int width, int height);

    // The best shift of `frame` against `base` (same size and kind); false when
    // the images do not fit the matcher.
    bool match(const CZRimage& base, const CZRimage& frame, int& sx, int& sy) const;

    // The window in the base (left, top, width, height) and the half-ranges.
    int left() const { return left_; }
    int top() const { return top_; }
    int windowWidth() const { return bw_; }
    int windowHeight() const { return bh_; }
    int rangeX() const { return rx_; }
    int rangeY() const { return ry_; }
    // The sample points of the random pattern, relative to the window.
    const std::vector<std::pair<int, int>>& points() const { return points_; }

private:
    uint64_t sum(const CZRimage& base, const CZRimage& frame, int sx, int sy) const;

    int width_, height_;
    int left_ = 0, top_ = 0, bw_ = 0, bh_ = 0, rx_ = 0, ry_ = 0;
    int resolution_ = 1, step_ = 1, method_ = AmcSampling::GridOfPoints, clip_ = 255;
    std::vector<std::pair<int, int>> points_;
};
