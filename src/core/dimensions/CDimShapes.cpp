/*
 * Holds the circle, rectangle and polygon dimensions. The circle and the rectangle take at most
 * two points and keep a `bounds` rectangle that is rebuilt by Recalc; their area, drawing, centre
 * and clipping all read `bounds`, so Recalc must run after their points change. The polygon stores
 * its ring closed by a repeat of the first point (Finish). Its area and centre leave out that last
 * point, and clipping drops it and then closes the ring again. For the three shapes, drawCorners
 * marks every point after the first, and only when asked.
 */
#include "core/dimensions/CDimShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ORVALIS_SERIAL_IMPLEMENT(CDimCircle, &CDimLine::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(CDimRect, &CDimLine::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(CDimPolygon, &CDim::staticClassInfo(), 1)

namespace {
void drawCorners(const CDim& dim, DrawContext& dc, bool marks) {
    if (marks)
        for (int i = 1; i < dim.count(); ++i) dim.DrawPointMark(dc, i);
}
} // namespace

// ---- circle ----------------------------------------------------------------

int CDimCircle::AddPoint(DimPoint point) {
    // A third or later point is refused with -1. Otherwise the base class adds the point.
    return count() < 2 ? CDim::AddPoint(point) : -1;
}

double CDimCircle::radius() const {
    if (count() != 2) return 0.0;
    // The two points are the ends of a diameter. Example: (0,0) and (6,8) are 10 apart, so the
    // radius is 5.
    return 0.5 * std::hypot(double(points[1].x) - points[0].x, double(points[1].y) - points[0].y);
}

double CDimCircle::Area(double sx, double sy) const {
    double r = radius();
    // The pixel area is scaled by both unit sizes. Example: r = 5 with sx = sy = 0.5 gives 25π x
    // 0.25 ≈ 19.6.
    return std::numbers::pi * r * r * sx * sy;
}

double CDimCircle::AreaInRect(const DimRect& region, bool, double sx, double sy) const {
    return rectsIntersect(bounds, region) ? Area(sx, sy) : 0.0;
}

void CDimCircle::Recalc() {
    outline.clear();
    bounds = {};
    // With no points the bounds stay an empty rectangle. With one point the radius is 0, so the
    // bounds shrink to that point.
    if (points.empty()) return;
    double x = 0, y = 0;
    DimPoint centre;
    CentreD(centre, x, y);
    double r = radius();
    bounds = {truncToInt(x - r), truncToInt(y - r), truncToInt(x + r), truncToInt(y + r)};
}

void CDimCircle::DrawShape(DrawContext& dc, bool marks) const {
    dc.ellipse(bounds.left, bounds.top, bounds.right, bounds.bottom);
    drawCorners(*this, dc, marks);
}

bool CDimCircle::ClipToRegion(const DimRect& region, bool round) {
    // A circle that does not have exactly two points is clipped by the base class.
    if (count() != 2) return CDim::ClipToRegion(region, round);
    // rectsIntersect needs an overlap of positive size, so a circle whose bounds only touch the
    // region's edge is removed.
    if (!round) return rectsIntersect(bounds, region);
    double x = 0, y = 0;
    DimPoint centre;
    CentreD(centre, x, y);
    const RegionCircle c = regionCircle(region);
    // Two circles meet when the distance between their centres is no more than the sum of their
    // radii. Example: a circle at (0,0) with r 5 and a region circle at (12,0) with r 7 give 12 ≤
    // 12, so it is kept. fabs is needed because a region whose top is below its bottom has a
    // negative radius.
    return std::hypot(x - c.cx, y - c.cy) <= radius() + std::fabs(c.r);
}

void CDimCircle::CentreD(DimPoint& point, double& x, double& y) const {
    CDimLine::CentreD(point, x, y);
}

void CDimCircle::Centre(DimPoint& point) const {
    // The centre is taken from the truncated bounds, not from the points.
    point = {truncToInt((double(bounds.left) + bounds.right) / 2),
             truncToInt((double(bounds.top) + bounds.bottom) / 2)};
}

// ---- rectangle -------------------------------------------------------------

int CDimRect::AddPoint(DimPoint point) {
    return count() < 2 ? CDim::AddPoint(point) : -1;
}

double CDimRect::Area(double sx, double sy) const {
    if (count() != 2) return 0.0;
    return (double(bounds.right) - bounds.left) * (double(bounds.bottom) - bounds.top) * sx * sy;
}

double CDimRect::AreaInRect(const DimRect& region, bool, double sx, double sy) const {
    // The region is put in order first, so a region given corner to corner in any direction gives
    // the same overlap. Example: bounds (0,0,10,10) and region (5,5,20,8) give w 5 and h 3, so the
    // area is 15 x sx x sy.
    if (count() != 2 || !rectsIntersect(bounds, region)) return 0.0;
    DimRect r = normalised(region);
    double w = double(std::min(bounds.right, r.right)) - std::max(bounds.left, r.left);
    double h = double(std::min(bounds.bottom, r.bottom)) - std::max(bounds.top, r.top);
    return w * h * sx * sy;
}

void CDimRect::Recalc() {
    outline.clear();
    bounds = {};
    if (points.empty()) return;
    const DimPoint& a = points.front();
    // With one point both corners are the same point, so the rectangle has no size.
    const DimPoint& b = count() >= 2 ? points[1] : a;
    // Put in order, so that a rectangle drawn towards the top left has a positive area.
    bounds = normalised({a.x, a.y, b.x, b.y});
}

void CDimRect::DrawShape(DrawContext& dc, bool marks) const {
    dc.rectangle(bounds.left, bounds.top, bounds.right, bounds.bottom);
    drawCorners(*this, dc, marks);
}

bool CDimRect::ClipToRegion(const DimRect& region, bool round) {
    if (count() != 2) return CDim::ClipToRegion(region, round);
    DimRect box = normalised(region);
    const RegionCircle c = regionCircle(region);
    // The square is widened outwards with floor and ceil, so it covers the whole circle.
    if (round)
        box = {truncToInt(std::floor(c.cx - std::fabs(c.r))), truncToInt(std::floor(c.cy - std::fabs(c.r))),
               truncToInt(std::ceil(c.cx + std::fabs(c.r))), truncToInt(std::ceil(c.cy + std::fabs(c.r)))};
    if (!rectsIntersect(bounds, box)) return false;
    const DimRect kept{std::max(bounds.left, box.left), std::max(bounds.top, box.top),
                       std::min(bounds.right, box.right), std::min(bounds.bottom, box.bottom)};
    if (round) {
        // The point of the kept part nearest the centre must lie in the circle.
        const double nx = std::clamp(c.cx, double(kept.left), double(kept.right));
        const double ny = std::clamp(c.cy, double(kept.top), double(kept.bottom));
        // A corner of the square can lie outside the circle. Example: a circle at (0,0) with r 10
        // and bounds (8,8,20,20) keep (8,8,10,10); the nearest point (8,8) is 11.3 from the
        // centre, so the rectangle goes.
        if (std::hypot(nx - c.cx, ny - c.cy) > std::fabs(c.r)) return false;
    }
    // The rectangle becomes the kept part, and Recalc rebuilds `bounds` from these two corners.
    points = {{kept.left, kept.top}, {kept.right, kept.bottom}};
    Recalc();
    return true;
}

void CDimRect::CentreD(DimPoint& point, double& x, double& y) const {
    x = (double(bounds.left) + bounds.right) / 2;
    y = (double(bounds.top) + bounds.bottom) / 2;
    point = {truncToInt(x), truncToInt(y)};
}

void CDimRect::Centre(DimPoint& point) const {
    double x = 0, y = 0;
    CentreD(point, x, y);
}

// ---- polygon ---------------------------------------------------------------

double CDimPolygon::Area(double sx, double sy) const {
    // k leaves out the closing copy of the first point, and (i + 1) % k wraps back to the start.
    // The shoelace sum uses 64-bit integers so large coordinates cannot overflow, and its absolute
    // value makes the winding direction irrelevant. Example: the ring
    // (0,0),(4,0),(4,4),(0,4),(0,0) sums to 32, so the area is 16. Fewer than two points give 0.
    size_t k = points.size() > 1 ? points.size() - 1 : 0;
    int64_t s = 0;
    for (size_t i = 0; i < k; ++i) {
        const DimPoint& a = points[i];
        const DimPoint& b = points[(i + 1) % k];
        s += (int64_t(a.y) + b.y) * (int64_t(a.x) - b.x);
    }
    return double(s < 0 ? -s : s) * sx * sy * 0.5;
}

double CDimPolygon::AreaInRect(const DimRect& region, bool round, double sx, double sy) const {
    return HitTest(region, round) ? Area(sx, sy) : 0.0;
}

void CDimPolygon::DrawShape(DrawContext& dc, bool marks) const {
    dc.polygon(drawPoints());
    drawCorners(*this, dc, marks);
}

void CDimPolygon::CentreD(DimPoint& point, double& x, double& y) const {
    // With more than one point the last one is taken to be the closing copy; a single point counts
    // as itself. With no points the base class gives the centre.
    size_t k = points.size() > 1 ? points.size() - 1 : points.size();
    if (k == 0) return CDim::CentreD(point, x, y);
    int64_t sumX = 0, sumY = 0;
    for (size_t i = 0; i < k; ++i) sumX += points[i].x, sumY += points[i].y;
    x = double(sumX) / double(k);
    y = double(sumY) / double(k);
    // Integer division truncates, so the pixel point can differ from the exact centre. Example: x
    // sums to 7 over k = 2, giving x = 3.5 but point.x = 3.
    point = {int32_t(sumX / int64_t(k)), int32_t(sumY / int64_t(k))};
}

void CDimPolygon::Centre(DimPoint& point) const {
    double x = 0, y = 0;
    CentreD(point, x, y);
}

bool CDimPolygon::ClipToRegion(const DimRect& region, bool round) {
    size_t k = points.size();
    // The closing copy is dropped before clipping. A ring with fewer than three corners is clipped
    // by the base class.
    if (k >= 2 && points.back() == points.front()) --k;
    if (k < 3) return CDim::ClipToRegion(region, round);
    std::vector<DimPointD> ring;
    for (size_t i = 0; i < k; ++i) ring.push_back({double(points[i].x), double(points[i].y)});
    std::vector<DimPoint> clipped;
    for (DimPointD p : clipPolygon(ring, region, round)) {
        const DimPoint q{truncToInt(std::round(p.x)), truncToInt(std::round(p.y))};
        // Clipping is done in doubles and the result is rounded back to pixels. Neighbours that
        // rounding made equal are merged into one.
        if (clipped.empty() || clipped.back() != q) clipped.push_back(q);
    }
    while (clipped.size() > 1 && clipped.back() == clipped.front()) clipped.pop_back();
    // Fewer than three corners left means nothing useful is inside. The false result lets ClipAll
    // remove the polygon.
    if (clipped.size() < 3) return false;
    points = std::move(clipped);
    Finish();
    Recalc();
    return true;
}

void CDimPolygon::Finish() {
    // A ring that is already closed is left alone, so calling Finish again adds nothing. A single
    // point is never closed.
    if (points.size() >= 2 && points.back() != points.front()) points.push_back(points.front());
}
