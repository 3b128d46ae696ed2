/*
 * Implements the base measuring shape: reading and writing its record, point access, and lengths
 * and angles of the open polyline scaled per axis. It also covers drawing, hit tests and clipping
 * against a region, and moving, rotating and scaling. Every method that changes points calls the
 * virtual Recalc afterwards, and loading calls Finish first, so a derived class can rebuild what
 * it derives from the points. Clone makes an object of the same registered class and copies the
 * stored fields. Area and AreaInRect give 0 here.
 */
#include "core/dimensions/CDim.h"

#include "core/dimensions/CDimLine.h"

#include <algorithm>
#include <cmath>

ORVALIS_SERIAL_IMPLEMENT(CDim, nullptr, 1)

void CDim::Serialize(Archive& ar) {
    // A record holds the version, colour, width, label and then the point array; loading reads
    // them back in the same order.
    if (ar.isStoring()) {
        ar << RecordVersion << int32_t(colour) << width << label;
        ar.writeArray(points);
        return;
    }
    int32_t version = 0;
    ar >> version;
    // A record of the oldest version stores no colour, width or label, so it gets the fixed old
    // colour and only points follow. Versions 1 and 2 carry colour and width but no label. Any
    // other version throws before any points are read.
    if (version == OldestRecordVersion) {
        colour = OldRecordColour;
    } else if (version >= 1 && version <= RecordVersion) {
        int32_t stored = 0;
        ar >> stored >> width;
        colour = DrawColour(stored);
        if (version >= 3) ar >> label;
    } else {
        throw ArchiveError(ArchiveError::Cause::BadData,
                           "dimension record version " + std::to_string(version));
    }
    ar.readArray(points);
    // Finish runs before Recalc on load, so a subclass can complete its state before derived data
    // is rebuilt.
    Finish();
    Recalc();
}

bool CDim::GetPoint(int i, DimPoint& point) const {
    if (i < 0 || i >= count()) return false;
    point = points[size_t(i)];
    return true;
}

int CDim::AddPoint(DimPoint point) {
    points.push_back(point);
    Recalc();
    // The base always appends, so the index returned is always the new last one.
    return count() - 1;
}

double CDim::Length(double sx, double sy) const {
    // Example: points (0,0), (3,4), (3,10) with scales 1 and 1 give 5 + 6 = 11.
    return ArcLength(0, count() - 1, sx, sy);
}

double CDim::XExtent(double sx) const {
    double sum = 0;
    // Sums absolute x steps, so a line going right 5 and then left 5 gives 10, not 0.
    for (size_t i = 1; i < points.size(); ++i) sum += std::fabs(double(points[i].x) - points[i - 1].x) * sx;
    return sum;
}

double CDim::YExtent(double sy) const {
    double sum = 0;
    for (size_t i = 1; i < points.size(); ++i) sum += std::fabs(double(points[i].y) - points[i - 1].y) * sy;
    return sum;
}

double CDim::LengthInRect(const DimRect& region, bool round, double sx, double sy) const {
    double sum = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        DimPointD a{double(points[i - 1].x), double(points[i - 1].y)},
            b{double(points[i].x), double(points[i].y)};
        if (auto part = clipSegment(a, b, region, round))
            sum += (part->second - part->first) * std::hypot((b.x - a.x) * sx, (b.y - a.y) * sy);
    }
    return sum;
}

double CDim::ArcLength(int i, int j, double sx, double sy) const {
    // Indices are clamped, so an over-long range covers the whole polyline, and i at or beyond j
    // gives 0.
    i = std::max(i, 0);
    j = std::min(j, count() - 1);
    double sum = 0;
    for (int k = i + 1; k <= j; ++k) sum += Distance(k - 1, k, sx, sy);
    return sum;
}

double CDim::Distance(int i, int j, double sx, double sy) const {
    if (i < 0 || j < 0 || i >= count() || j >= count()) return 0.0;
    // Example: (0,0) to (3,4) with sx 2 and sy 1 gives dx 6, dy 4 and a distance of about 7.21.
    double dx = (double(points[size_t(j)].x) - points[size_t(i)].x) * sx;
    double dy = (double(points[size_t(j)].y) - points[size_t(i)].y) * sy;
    if (dx == 0 && dy == 0) return 0.0;
    return std::sqrt(dx * dx + dy * dy);
}

double CDim::Angle(int i, int j, double sx, double sy) const {
    if (i < 0 || j < 0 || i >= count() || j >= count()) return 0.0;
    // Scaling before atan2 means unequal scales change the angle as well as the length.
    return std::atan2((double(points[size_t(j)].y) - points[size_t(i)].y) * sy,
                      (double(points[size_t(j)].x) - points[size_t(i)].x) * sx);
}

double CDim::Area(double, double) const {
    return 0.0;
}
double CDim::AreaInRect(const DimRect&, bool, double, double) const {
    return 0.0;
}

std::vector<DrawPoint> CDim::drawPoints() const {
    std::vector<DrawPoint> out;
    out.reserve(points.size());
    for (const DimPoint& p : points) out.push_back({p.x, p.y});
    return out;
}

void CDim::Draw(DrawContext& dc, bool highlight, const std::string& text) const {
    if (points.empty()) return;
    // Selection or highlight draws with a dotted pen; the brush is hollow, so closed outlines
    // drawn by a subclass stay unfilled.
    dc.setPen({selected || highlight ? PenStyle::Dot : PenStyle::Solid, 1, colour});
    dc.setBrush({BrushStyle::Hollow, 0});
    DrawShape(dc, highlight);
    if (!text.empty()) {
        dc.setTextColour(colour);
        // The label always follows the caller's text after a newline, even when the label is
        // empty.
        dc.text({points[0].x, points[0].y}, text + "\n" + label);
    }
}

void CDim::DrawPointMark(DrawContext& dc, int i) const {
    DimPoint p;
    if (!GetPoint(i, p)) return;
    // A cross reaching MarkSize pixels each side of the point; an index out of range draws
    // nothing.
    dc.line({p.x - MarkSize, p.y}, {p.x + MarkSize, p.y});
    dc.line({p.x, p.y - MarkSize}, {p.x, p.y + MarkSize});
}

void CDim::DrawShape(DrawContext& dc, bool marks) const {
    dc.polyline(drawPoints());
    // Marks start at index 1, so the first point never gets one.
    if (marks)
        for (int i = 1; i < count(); ++i) DrawPointMark(dc, i);
}

int CDim::RemovePoint(int i) {
    // An index out of range leaves the points as they are, but Recalc still runs and the count is
    // returned.
    if (i >= 0 && i < count()) points.erase(points.begin() + i);
    Recalc();
    return count();
}

void CDim::Clear() {
    points.clear();
    Recalc();
}

bool CDim::PointAtLength(double length, DimPoint& point) const {
    double whole = Length(1, 1);
    // The length is in pixels, taken as a share of the unscaled whole length; a zero-length shape
    // uses fraction 0, the first point.
    return PointAtFraction(whole > 0 ? length / whole : 0.0, point);
}

bool CDim::PointAtFraction(double f, DimPoint& point) const {
    if (points.empty()) return false;
    const DimPoint& a = points.front();
    const DimPoint& b = points.back();
    // Interpolates on the straight chord from the first to the last point, not along the polyline;
    // a fraction outside 0 to 1 lands beyond the ends.
    point = {truncToInt(a.x + f * (double(b.x) - a.x)), truncToInt(a.y + f * (double(b.y) - a.y))};
    return true;
}

bool CDim::HitFirstPoint(DimPoint point) const {
    if (points.empty()) return false;
    // 64-bit differences keep the subtraction from overflowing int; a point within MarkSize of the
    // first point on both axes is a hit.
    return std::abs(int64_t(point.x) - points[0].x) <= MarkSize &&
           std::abs(int64_t(point.y) - points[0].y) <= MarkSize;
}

bool CDim::HitTest(const DimRect& region, bool round) const {
    // A single point tests itself; an empty shape skips the loop and returns false.
    if (points.size() == 1) return pointInRegion(points[0], region, round);
    for (size_t i = 1; i < points.size(); ++i) {
        DimPointD a{double(points[i - 1].x), double(points[i - 1].y)},
            b{double(points[i].x), double(points[i].y)};
        if (clipSegment(a, b, region, round)) return true;
    }
    return false;
}

bool CDim::AllPointsIn(const DimRect& rect) const {
    // An empty shape never counts as inside.
    return !points.empty() &&
           std::all_of(points.begin(), points.end(), [&](DimPoint p) { return pointInRect(p, rect); });
}

void CDim::Offset(int dx, int dy) {
    for (DimPoint& p : points) p = {truncToInt(double(p.x) + dx), truncToInt(double(p.y) + dy)};
    Recalc();
}

void CDim::MoveTo(DimPoint point) {
    if (points.empty()) return;
    // Offsets the whole shape by the difference, so the first point lands on `point`.
    Offset(truncToInt(double(point.x) - points[0].x), truncToInt(double(point.y) - points[0].y));
}

void CDim::Rotate(double angle, double cx, double cy) {
    double c = std::cos(angle), s = std::sin(angle);
    for (DimPoint& p : points) {
        double x = p.x - cx, y = p.y - cy;
        // Each point turns about (cx, cy). Example: angle π/2 gives c 0 and s 1, so the offset
        // (1,0) becomes (0,-1); results are truncated to whole pixels.
        p = {truncToInt(x * c + y * s + cx), truncToInt(y * c - x * s + cy)};
    }
    Recalc();
}

std::unique_ptr<CDim> CDim::Clone() const {
    // classInfo gives the dynamic class, so a derived shape is cloned as itself; `selected` is not
    // copied.
    std::unique_ptr<CDim> copy(static_cast<CDim*>(classInfo().create().release()));
    copy->colour = colour;
    copy->width = width;
    copy->label = label;
    copy->points = points;
    copy->Recalc();
    return copy;
}

void CDim::CentreD(DimPoint& point, double& x, double& y) const {
    // The base centre is the first point, or a default point when there are none.
    point = points.empty() ? DimPoint{} : points[0];
    x = point.x;
    y = point.y;
}

void CDim::Centre(DimPoint& point) const {
    point = points.empty() ? DimPoint{} : points[0];
}

std::unique_ptr<CDimLine> CDim::MakeCrossLine(double length) const {
    // The cross line takes only the colour; for an empty shape it is returned with no points.
    auto line = std::make_unique<CDimLine>();
    line->colour = colour;
    if (points.empty()) return line;
    const DimPoint& a = points.front();
    const DimPoint& b = points.back();
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
    double whole = Length(1, 1);
    // The cross line's length over the chord's.
    double k = length < 1 || whole <= 0 ? 1.0 : length / whole;
    // Example: chord (0,0) to (10,0) with length 4 gives whole 10, k 0.4 and ends (5,-2) and
    // (5,2). A length below 1 keeps k at 1, making the cross line as long as the chord.
    line->AddPoint({truncToInt(mx + 0.5 * k * dy), truncToInt(my - 0.5 * k * dx)});
    line->AddPoint({truncToInt(mx - 0.5 * k * dy), truncToInt(my + 0.5 * k * dx)});
    return line;
}

bool CDim::MakePerpendiculars(CDim& a, CDim& b) const {
    if (points.size() < 2) return false;
    const DimPoint p0 = points.front();
    // Both results start at the first point and are as long as the chord, one with the chord
    // turned each way.
    int64_t dx = int64_t(points.back().x) - p0.x, dy = int64_t(points.back().y) - p0.y;
    a.Clear();
    b.Clear();
    a.AddPoint(p0);
    // Example: chord (0,0) to (10,0) makes `a` end at (0,10) and `b` at (0,-10).
    a.AddPoint({truncToInt(double(p0.x - dy)), truncToInt(double(p0.y + dx))});
    b.AddPoint(p0);
    b.AddPoint({truncToInt(double(p0.x + dy)), truncToInt(double(p0.y - dx))});
    return true;
}

void CDim::Scale(int mul, int div) {
    if (div == 0) return;
    for (DimPoint& p : points)
        p = {truncToInt(double(int64_t(p.x) * mul / div)), truncToInt(double(int64_t(p.y) * mul / div))};
    Recalc();
}

bool CDim::ClipToRegion(const DimRect& region, bool round) {
    if (!HitTest(region, round)) return false;
    if (points.size() == 1) return true;
    std::vector<DimPoint> clipped;
    auto at = [](DimPointD a, DimPointD b, double t) {
        return DimPoint{truncToInt(std::round(a.x + t * (b.x - a.x))),
                        truncToInt(std::round(a.y + t * (b.y - a.y)))};
    };
    for (size_t i = 1; i < points.size(); ++i) {
        DimPointD a{double(points[i - 1].x), double(points[i - 1].y)},
            b{double(points[i].x), double(points[i].y)};
        // Each vertex is kept for now, followed by the region crossings of the segment after it;
        // points outside are removed below.
        clipped.push_back(points[i - 1]);
        if (auto part = clipSegment(a, b, region, round)) {
            // Example: segment (0,0) to (10,0) against a region starting at x 5 gives first 0.5
            // and adds (5,0); (0,0) is later removed.
            if (part->first > 0 && part->first < 1) clipped.push_back(at(a, b, part->first));
            if (part->second > part->first && part->second > 0 && part->second < 1)
                clipped.push_back(at(a, b, part->second));
        }
    }
    // The last vertex is added once after the loop, since each pass pushes only the start of its
    // segment.
    clipped.push_back(points.back());
    // Crossing points are rounded to whole pixels, so the test allows one pixel more.
    DimRect grown = normalised(region);
    grown = {grown.left - 1, grown.top - 1, grown.right + 1, grown.bottom + 1};
    std::erase_if(clipped, [&](DimPoint p) { return !pointInRegion(p, grown, round); });
    points = std::move(clipped);
    Recalc();
    return true;
}

bool CDim::AnyPointIn(const DimRect& region, bool round) const {
    return std::any_of(points.begin(), points.end(),
                       [&](DimPoint p) { return pointInRegion(p, region, round); });
}

bool CDim::PointIn(int i, const DimRect& region, bool round) const {
    // An index out of range is false.
    return i >= 0 && i < count() && pointInRegion(points[size_t(i)], region, round);
}
