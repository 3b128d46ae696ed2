/*
 * Maps a trace onto view pixels for drawing. The viewport's zoom and fit refuse any result that
 * would make the x scale zero or not finite, and usable checks the same. visibleRange turns the
 * view's x span into a sample range and records it in onScreen. outline and picture both start
 * from that range, so each call refreshes onScreen. makeScreenTrace chooses the picture class by
 * the number of values per sample.
 */
#include "core/charts/CScreenTrace.h"

#include "core/charts/ImageTraces.h"
#include "core/image/CZRimage.h"

#include <cmath>
#include <optional>

namespace {
// NaN and infinities fail isfinite, so they are refused along with 0.
bool usableScale(double s) {
    return s != 0 && std::isfinite(s);
}
} // namespace

bool ChartViewport::usable() const {
    return usableScale(xScale) && std::isfinite(xLeft);
}

bool ChartViewport::zoom(double factor, double pixel) {
    // `!(factor > 0)` also refuses NaN, along with zero and negative factors.
    if (!(factor > 0) || !std::isfinite(factor)) return false;
    const double scale = xScale / factor;
    // A scale below 1e-300 in size is refused so that pixelOfX keeps a usable divisor.
    if (!usableScale(scale) || std::fabs(scale) < 1e-300) return false;
    // The anchor is read before the scale changes: xLeft 0, scale 1, factor 2, pixel 100 gives
    // anchor 100, scale 0.5 and xLeft 50, so pixel 100 still shows x 100.
    const double anchor = xAt(pixel);
    xScale = scale;
    xLeft = anchor - pixel * xScale;
    return true;
}

bool ChartViewport::fit(double x0, double x1) {
    // Reversed, equal or NaN ends and a zero width are refused; fit(10, 30) on 200 pixels gives
    // xLeft 10 and 0.1 units per pixel.
    if (!(x1 > x0) || width <= 0 || !std::isfinite(x1 - x0)) return false;
    xLeft = x0;
    xScale = (x1 - x0) / width;
    return true;
}

// A display scale of 0 or not finite falls back to 1; the offset is taken as stored.
CScreenTrace::CScreenTrace(ZRTrace& t)
    : trace(&t), yScale(usableScale(t.dispYScale) ? t.dispYScale : 1.0),
      xScale(usableScale(t.dispXScale) ? t.dispXScale : 1.0), yOffset(t.dispYOffset) {}

SampleRange CScreenTrace::visibleRange(const ChartViewport& view) {
    // Cleared first so that every early return leaves onScreen empty.
    onScreen = {};
    if (!view.usable() || trace->size() == 0) return onScreen;
    SampleRange r = rangeOfX(*trace, view.xAt(0), view.xAt(view.width));
    const uint32_t n = trace->size();
    if (r.empty()) {
        // A trace wholly left or right of the view still runs in from its nearest sample.
        const uint32_t k = sampleNearX(*trace, view.xAt(view.width / 2.0));
        const double px = view.pixelOfX(sampleX(*trace, k));
        // The nearest sample is kept only when its pixel lies on the view.
        if (px >= 0 && px <= view.width)
            r = {k, k + 1};
        else
            return onScreen;
    }
    // One more sample on each side, clamped to the trace: [10, 20) of 25 samples becomes [9, 21).
    onScreen = {r.first > 0 ? r.first - 1 : 0, std::min(r.last + 1, n)};
    return onScreen;
}

std::vector<ChartPoint> CScreenTrace::outline(const ChartViewport& view) {
    std::vector<ChartPoint> points;
    const SampleRange r = visibleRange(view);
    if (r.empty() || !trace->vector) return points;
    const double samplesPerPixel = std::fabs(view.xScale / trace->xStep);
    // At most one sample per pixel: every sample in range becomes one point.
    if (!(samplesPerPixel > 1.0)) {
        points.reserve(r.count());
        for (uint32_t k = r.first; k < r.last; ++k)
            points.push_back({view.pixelOfX(sampleX(*trace, k)),
                              pixelOfValue(userValue(*trace, rawSample(*trace, k)), view.height)});
        return points;
    }
    // Columns: the sample position of the left edge and samples per column.
    const double start = (view.xLeft - trace->startMs * 0.001) / trace->xStep;
    const double perColumn = view.xScale / trace->xStep;
    const std::vector<MinMaxColumn> columns = decimateMinMax(*trace, start, perColumn, view.width);
    points.reserve(columns.size() * 4);
    for (size_t c = 0; c < columns.size(); ++c) {
        const MinMaxColumn& m = columns[c];
        if (m.empty) continue;
        const double x = double(c);
        // An empty column adds nothing; a filled one adds four points on one x, so the line enters
        // and leaves at the column's end values.
        for (double raw : {m.first, m.min, m.max, m.last})
            points.push_back({x, pixelOfValue(userValue(*trace, raw), view.height)});
    }
    return points;
}

std::optional<double> CScreenTrace::valueAtX(double x) const {
    if (trace->size() == 0 || !trace->vector) return std::nullopt;
    // The nearest sample's value, not interpolated.
    return userValue(*trace, rawSample(*trace, sampleNearX(*trace, x)));
}

C2DScreenTrace::Picture C2DScreenTrace::picture(const ChartViewport& view) {
    Picture p;
    const SampleRange r = visibleRange(view);
    if (r.empty()) return p;
    p.image = imageOfTrace(*trace, r);
    // No image, no placement: the picture stays empty.
    if (!p.image) return p;
    const double rows = trace->vector->width();
    p.left = view.pixelOfX(sampleX(*trace, r.first));
    // The right edge is one xStep past the last sample, so every sample gets a column of its own
    // width.
    p.right = view.pixelOfX(sampleX(*trace, r.first) + r.count() * trace->xStep);
    p.bottom = pixelOfValue(trace->yZero, view.height);
    // The vector's width is the number of value rows; they span yZero up to rows × yFactor +
    // yZero.
    p.top = pixelOfValue(rows * trace->yFactor + trace->yZero, view.height);
    return p;
}

std::unique_ptr<CScreenTrace> makeScreenTrace(ZRTrace& trace) {
    // More than one value per sample needs the picture class.
    if (trace.vector && trace.vector->width() > 1) return std::make_unique<C2DScreenTrace>(trace);
    return std::make_unique<CScreenTrace>(trace);
}
