#pragma once
// How a chart view maps its traces onto pixels. The viewport is the shared x
// axis (x units per pixel, the x at the left edge) and the plot's size; a
// screen trace holds one trace's own y scale and offset. Pixel y counts down
// from the top edge; a value v lies v / yScale + yOffset pixels above the
// bottom edge. Nothing here is stored.

#include "core/charts/TraceDecimation.h"
#include "core/charts/TraceSamples.h"

#include <memory>
#include <optional>
#include <vector>

class CZRimage;

struct ChartPoint {
    double x = 0, y = 0;
};

struct ChartViewport {
    double xLeft = 0.0;  // x at the left edge
    double xScale = 1.0; // x units per pixel
    int width = 0, height = 0;

    double xAt(double pixel) const { return xLeft + pixel * xScale; }
    double pixelOfX(double x) const { return (x - xLeft) / xScale; }
    // Zooms by `factor` (2 shows half the x range) keeping the x under `pixel` in place.
    bool zoom(double factor, double pixel);
    void scroll(double pixels) { xLeft += pixels * xScale; }
    // Shows x0 ... x1 across the width; false (unchanged) for an empty range.
    bool fit(double x0, double x1);
    // The usable form of a scale: not 0 and finite; false when it is not.
    bool usable() const;
};

class CScreenTrace {
public:
    explicit CScreenTrace(ZRTrace& trace);
    virtual ~CScreenTrace() = default;

    bool hidden() const { return trace->hidden != 0; }
    double pixelOfValue(double value, int height) const { return height - (value / yScale + yOffset); }
    double valueAtPixel(double pixel, int height) const { return ((height - pixel) - yOffset) * yScale; }
    // The value shown at the bottom edge, where the y axis starts.
    double bottomValue() const { return -yOffset * yScale; }

    // The samples whose x lies in the view, with one more on each side so the
    // line runs to the edges; remembered in `onScreen`.
    SampleRange visibleRange(const ChartViewport& view);
    // The polyline of a one-dimensional trace in view pixels: every sample when
    // they are at least a pixel apart, else per pixel column the first, lowest,
    // highest and last sample.
    std::vector<ChartPoint> outline(const ChartViewport& view);
    // The user value of the sample nearest to x, nullopt without samples.
    std::optional<double> valueAtX(double x) const;

    ZRTrace* trace;
    double yScale;  // y units per pixel
    double xScale;  // x units per pixel the trace was made to be shown at
    double yOffset; // pixels
    SampleRange onScreen;
};

// A two-dimensional trace drawn as a picture: one column per sample in view,
// one row per value; value row v shows at y = v x y factor + y zero.
class C2DScreenTrace : public CScreenTrace {
public:
    using CScreenTrace::CScreenTrace;
    struct Picture {
        std::unique_ptr<CZRimage> image;
        double left = 0, top = 0, right = 0, bottom = 0; // where it goes, in view pixels
    };
    // Null image when nothing of the trace is in view.
    Picture picture(const ChartViewport& view);
};

// The screen trace a trace needs: a picture for several values per sample.
std::unique_ptr<CScreenTrace> makeScreenTrace(ZRTrace& trace);
