/*
 * Holds the geometry shared by the dimensions and their regions. A region rectangle is read either
 * as a rectangle or as a circle centred in it whose radius is half its height (signed). On top of
 * that come point tests, polygon clipping against the rectangle or a 64-corner circle, segment
 * clipping, a test for rectangles that overlap, corner ordering, and a clamped conversion of a
 * double to int32.
 */
#include "core/dimensions/DimGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

RegionCircle regionCircle(const DimRect& region) {
    // Only the height sets the radius, and the width is ignored. Example: (0,0,20,10) gives centre
    // (10,5) and r 5. The radius is negative when top is greater than bottom, so callers take
    // fabs.
    return {(double(region.left) + region.right) / 2, (double(region.top) + region.bottom) / 2,
            (double(region.bottom) - region.top) / 2};
}

bool pointInRegion(DimPoint p, const DimRect& region, bool round) {
    if (!round) return pointInRect(p, region);
    const RegionCircle c = regionCircle(region);
    double dx = p.x - c.cx, dy = p.y - c.cy;
    // Squared distances are compared, so the sign of r does not matter. A point on the circle
    // counts as inside.
    return dx * dx + dy * dy <= c.r * c.r;
}

std::vector<DimPointD> clipPolygon(const std::vector<DimPointD>& ring, const DimRect& region, bool round) {
    // The clipping outline, clockwise as seen on the screen (y grows downwards),
    // so the inside lies on the same side of every edge.
    std::vector<DimPointD> outline;
    if (round) {
        const RegionCircle c = regionCircle(region);
        // The circle is replaced by a 64-corner polygon whose corners lie on it, so a clipped area
        // comes out slightly smaller than the true circle.
        const int corners = 64;
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * std::numbers::pi * i / corners;
            outline.push_back({c.cx + std::fabs(c.r) * std::cos(a), c.cy + std::fabs(c.r) * std::sin(a)});
        }
    } else {
        const DimRect r = normalised(region);
        outline = {{double(r.left), double(r.top)},
                   {double(r.right), double(r.top)},
                   {double(r.right), double(r.bottom)},
                   {double(r.left), double(r.bottom)}};
    }
    std::vector<DimPointD> result = ring;
    // Each pass clips the ring against one outline edge: points inside are kept, and a crossing
    // adds the point where the edge is crossed. Once the ring is empty the passes stop early.
    for (size_t e = 0; e < outline.size() && !result.empty(); ++e) {
        const DimPointD a = outline[e], b = outline[(e + 1) % outline.size()];
        // Above 0 inside, 0 on the edge.
        auto side = [&](DimPointD p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        std::vector<DimPointD> input;
        input.swap(result);
        for (size_t i = 0; i < input.size(); ++i) {
            const DimPointD p = input[i], q = input[(i + 1) % input.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0) result.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                // t is where the side value reaches 0 between p and q. Example: sp = 2 and sq = -6
                // give t = 0.25.
                const double t = sp / (sp - sq);
                result.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
    }
    return result;
}

std::optional<std::pair<double, double>> clipSegment(DimPointD a, DimPointD b, const DimRect& region,
                                                     bool round) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    if (round) {
        double cx = (double(region.left) + region.right) / 2, cy = (double(region.top) + region.bottom) / 2;
        double r = (double(region.bottom) - region.top) / 2;
        double fx = a.x - cx, fy = a.y - cy;
        double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - r * r;
        // A segment of zero length is a point. It is kept whole when it lies in the circle (qc ≤
        // 0).
        if (qa == 0) {
            if (qc > 0) return std::nullopt;
            return std::pair{0.0, 1.0};
        }
        // The roots of |f + t·d|² = r² are where the line enters and leaves the circle, and they
        // are clamped to the segment. Example: a (-10,0), b (10,0) and a circle at (0,0) with r 5
        // give t0 0.25 and t1 0.75. A negative discriminant means the line misses the circle.
        double disc = qb * qb - 4 * qa * qc;
        if (disc < 0) return std::nullopt;
        double root = std::sqrt(disc);
        t0 = std::max(0.0, (-qb - root) / (2 * qa));
        t1 = std::min(1.0, (-qb + root) / (2 * qa));
    } else {
        // Liang-Barsky against the closed rectangle.
        DimRect r = normalised(region);
        double p[4] = {-dx, dx, -dy, dy};
        double q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
        for (int k = 0; k < 4; ++k) {
            // p = 0 means the segment runs parallel to this edge. A negative q means it lies
            // wholly outside that edge.
            if (p[k] == 0) {
                if (q[k] < 0) return std::nullopt;
                continue;
            }
            double t = q[k] / p[k];
            // Crossing an edge inwards (p < 0) raises the entry t0, and crossing outwards lowers
            // the exit t1.
            if (p[k] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    // Entry after exit means nothing of the segment is inside. Otherwise the result is the kept
    // part as parameters from a towards b.
    if (t0 > t1) return std::nullopt;
    return std::pair{t0, t1};
}

bool rectsIntersect(const DimRect& a, const DimRect& b) {
    DimRect p = normalised(a), q = normalised(b);
    // The comparisons are strict, so rectangles that only touch do not intersect, and a rectangle
    // with no size meets nothing.
    return std::max(p.left, q.left) < std::min(p.right, q.right) &&
           std::max(p.top, q.top) < std::min(p.bottom, q.bottom);
}

DimRect normalised(const DimRect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

int32_t truncToInt(double value) {
    // NaN gives 0. Other values are clamped to the int32 range and then truncated toward zero.
    // Example: -2.7 gives -2, and 3e10 gives the largest int32.
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(value, lo, hi));
}
