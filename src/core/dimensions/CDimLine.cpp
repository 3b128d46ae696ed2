/*
 * Gives the thick line its outline, drawing, centre and tortuosity. Recalc builds a closed ring of
 * 2n points: one side of the polyline is offset by half the width going forward, and the other
 * side coming back, with mitred joints. DrawShape fills that ring, or falls back to the base
 * polyline when there is none. Tortuosity1 uses settings read once into a shared parameter block,
 * and leaves the bend ends in `marks`, which DrawShape draws as small diamonds.
 */
#include "core/dimensions/CDimLine.h"

#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/NumberText.h"

#include <cmath>
#include <numbers>

ORVALIS_SERIAL_IMPLEMENT(CDimLine, &CDim::staticClassInfo(), 1)

namespace {
TortuosityParams readTortuosityParams() {
    TortuosityParams params;
    // Each setting falls back to the struct's default when it is absent.
    params.minLength = settings().getDouble("tortuosity", "minlength", params.minLength);
    params.minCurveLength = settings().getDouble("tortuosity", "mincurvelength", params.minCurveLength);
    params.minAngle = settings().getDouble("tortuosity", "minangle", params.minAngle);
    return params;
}

DimPoint rounded(double x, double y) {
    return {truncToInt(std::round(x)), truncToInt(std::round(y))};
}

// How far a mitred corner may stand out, in half widths, before the plain offset point is used.
constexpr double MaxMitre = 4.0;
} // namespace

TortuosityParams& tortuosityParams() {
    // Settings are read on first use only; later changes need reloadTortuosityParams.
    static TortuosityParams params = readTortuosityParams();
    return params;
}

void reloadTortuosityParams() {
    // trace is kept across a reload because reading settings never sets it.
    bool trace = tortuosityParams().trace;
    tortuosityParams() = readTortuosityParams();
    tortuosityParams().trace = trace;
}

void CDimLine::Recalc() {
    outline.clear();
    size_t n = points.size();
    // A width of 1 or less, or fewer than two points, leaves the outline empty, and DrawShape then
    // draws the plain polyline.
    if (width <= 1 || n < 2) return;
    double half = width * 0.5;
    // Unit direction and offset normal of each segment; a zero-length segment borrows its neighbour's.
    std::vector<DimPointD> dir(n - 1), normal(n - 1);
    std::vector<bool> known(n - 1, false);
    for (size_t j = 0; j + 1 < n; ++j) {
        double dx = double(points[j + 1].x) - points[j].x, dy = double(points[j + 1].y) - points[j].y;
        double len = std::hypot(dx, dy);
        if (len > 0) {
            dir[j] = {dx / len, dy / len};
            known[j] = true;
        } else if (j > 0 && known[j - 1]) {
            dir[j] = dir[j - 1];
            known[j] = true;
        }
    }
    // Leading zero-length segments take the first real direction.
    for (size_t j = n - 1; j-- > 0;) {
        if (known[j]) continue;
        // Walking backwards, an unknown segment can only be in the leading run, and dir[j+1] is
        // already set by then. A polyline with no length at all uses direction (1,0).
        dir[j] = j + 2 < n && known[j + 1] ? dir[j + 1] : DimPointD{1, 0};
        known[j] = true;
    }
    // The normal is the direction turned a quarter turn and scaled to half the width.
    for (size_t j = 0; j + 1 < n; ++j) normal[j] = {-dir[j].y * half, dir[j].x * half};

    // Indices 0 to n-1 run forward on the +normal side, and n to 2n-1 run back on the −normal
    // side, so consecutive entries form the ring.
    outline.resize(2 * n);
    auto offsetCorner = [&](size_t i, double side) {
        DimPointD p{double(points[i].x), double(points[i].y)};
        const DimPointD &d0 = dir[i - 1], &d1 = dir[i], &n0 = normal[i - 1], &n1 = normal[i];
        DimPointD a{p.x + side * n0.x, p.y + side * n0.y}, b{p.x + side * n1.x, p.y + side * n1.y};
        double cross = d0.x * d1.y - d0.y * d1.x;
        if (std::fabs(cross) < 1e-9) return rounded(b.x, b.y);
        // t places the crossing of the two offset lines along the incoming one; near-parallel
        // segments skip this and use the outgoing offset point.
        double t = ((b.x - a.x) * d1.y - (b.y - a.y) * d1.x) / cross;
        DimPointD x{a.x + t * d0.x, a.y + t * d0.y};
        // A sharp turn sends the mitre far out, so a crossing more than MaxMitre half widths from
        // the vertex is replaced by the plain offset point.
        if (std::hypot(x.x - p.x, x.y - p.y) > MaxMitre * half) return rounded(b.x, b.y);
        return rounded(x.x, x.y);
    };
    const DimPoint &first = points.front(), &last = points.back();
    // Example: points (0,0) and (10,0) with width 4 give half 2, normal (0,2) and the ring (0,2),
    // (10,2), (10,-2), (0,-2).
    outline[0] = rounded(first.x + normal[0].x, first.y + normal[0].y);
    outline[2 * n - 1] = rounded(first.x - normal[0].x, first.y - normal[0].y);
    outline[n - 1] = rounded(last.x + normal[n - 2].x, last.y + normal[n - 2].y);
    outline[n] = rounded(last.x - normal[n - 2].x, last.y - normal[n - 2].y);
    for (size_t i = 1; i + 1 < n; ++i) {
        outline[i] = offsetCorner(i, 1);
        outline[2 * n - 1 - i] = offsetCorner(i, -1);
    }
}

void CDimLine::DrawShape(DrawContext& dc, bool marks) const {
    if (points.size() == 1) {
        // A single point is shown as a cross.
        DrawPointMark(dc, 0);
    } else if (!outline.empty()) {
        std::vector<DrawPoint> ring;
        for (const DimPoint& p : outline) ring.push_back({p.x, p.y});
        dc.polygon(ring);
        if (marks)
            for (int i = 1; i < count(); ++i) DrawPointMark(dc, i);
    } else {
        CDim::DrawShape(dc, marks);
    }
    // Bend marks are drawn on every branch, the single-point case included.
    drawMarks(dc);
}

void CDimLine::drawMarks(DrawContext& dc) const {
    for (const DimPoint& m : marks)
        dc.polygon(
            {{m.x, m.y - MarkSize}, {m.x + MarkSize, m.y}, {m.x, m.y + MarkSize}, {m.x - MarkSize, m.y}});
}

void CDimLine::CentreD(DimPoint& point, double& x, double& y) const {
    if (points.empty()) return CDim::CentreD(point, x, y);
    // The centre is the chord's midpoint; the double outputs keep the half pixel that `point`
    // truncates.
    x = (double(points.front().x) + points.back().x) / 2;
    y = (double(points.front().y) + points.back().y) / 2;
    point = {truncToInt(x), truncToInt(y)};
}

void CDimLine::Centre(DimPoint& point) const {
    if (points.empty()) return CDim::Centre(point);
    point = {truncToInt((double(points.front().x) + points.back().x) / 2),
             truncToInt((double(points.front().y) + points.back().y) / 2)};
}

double CDimLine::Tortuosity0() const {
    if (count() < 3) return 1.0;
    // The whole pixel length over the end-to-end distance; fewer than three points give 1.0.
    return Length(1, 1) / Distance(0, count() - 1, 1, 1);
}

double CDimLine::Tortuosity1(double sx, double sy, int& count) {
    const TortuosityParams& params = tortuosityParams();
    marks.clear();
    count = 0;
    // this-> is needed because the parameter `count` hides the member function.
    int n = this->count();
    if (n < 3) return 0.0;
    marks.push_back(points[0]);
    double total = 0, sum = 0, arc = 0;
    int start = 0, prev = 0;
    bool first = true, runningSign = false;
    double previousAngle = Angle(0, 1, sx, sy);
    const double minTurn = params.minAngle * 0.017453292519943295;
    for (int v = 1; v < n; ++v) {
        bool last = v == n - 1;
        double d = Distance(prev, v, sx, sy);
        if (params.trace) logPrintf("%3i\t%3i\t%s\t", v, prev, fixedText(d, 2, 7).c_str());
        // Vertices within minLength of the last kept vertex are skipped, except the last one, so
        // short steps merge into the next segment.
        if (d <= params.minLength && !last) {
            if (params.trace) logPrintf("\n");
            continue;
        }
        total += d;
        double angle = Angle(prev, v, sx, sy);
        // The turn is wrapped into ±π, so a direction crossing ±π does not read as a full turn.
        double turn = angle - previousAngle;
        if (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
        if (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
        if (params.trace)
            logPrintf("%s\t%s\t%s\t%s\t", fixedText(total, 2, 7).c_str(), fixedText(angle, 3, 5).c_str(),
                      fixedText(previousAngle, 3, 5).c_str(), fixedText(turn, 3, 5).c_str());
        // Only turns above the threshold count; the last vertex always does, so the final bend is
        // closed.
        if (std::fabs(turn) > minTurn || last) {
            bool sign = turn > 0;
            if (params.trace) logPrintf("%1i\t", int(sign));
            // The first significant turn only sets the bend's direction.
            if (first) {
                first = false;
                runningSign = sign;
            } else if (sign != runningSign || last) {
                // A bend ends at prev.
                if (arc > params.minCurveLength) {
                    // A bend counts only when its arc exceeds minCurveLength, and it adds
                    // arc/chord − 1, how much its arc exceeds its chord.
                    ++count;
                    double chord = Distance(start, prev, sx, sy);
                    sum += arc / chord - 1;
                    if (params.trace)
                        logPrintf("%2i\t%s\t%s\t%s\t", count, fixedText(chord, 2, 5).c_str(),
                                  fixedText(arc / chord - 1, 3, 5).c_str(), fixedText(sum, 3, 5).c_str());
                }
                // Every ended bend, counted or not, gets a mark and starts the next bend at prev.
                marks.push_back(points[size_t(prev)]);
                arc = 0;
                start = prev;
                runningSign = sign;
            }
        }
        if (params.trace) logPrintf("\n");
        // The segment into v is added after the check, so it belongs to the bend that starts at
        // prev.
        arc += d;
        prev = v;
        previousAngle = angle;
    }
    // Example: 3 counted bends with sum 0.3 over a total of 100 give 2 × 0.3 / 100 = 0.006; fewer
    // than two bends give 0.
    return count > 1 ? (count - 1) * sum / total : 0.0;
}
