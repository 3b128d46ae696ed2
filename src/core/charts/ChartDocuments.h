#pragma once
// The document types built on the chart document: the chart review ("Chart"),
// the grey-level profile of an image's line ("Profile") and the XY chart.

#include "core/charts/ZchartDoc.h"

class CDim;
class CZRimage;

// Charts opened from ".zr1" files for review.
class CReviewDoc : public ZchartDoc {};

// One trace holding the grey levels along the active dimension line of an image.
class ZliveChartDoc : public ZchartDoc {
public:
    // Samples the profile of the line. The trace is made anew when the number of
    // points or the data type changed; otherwise its samples, x step, name and
    // units follow the line and its display settings stay. False (the chart left
    // as it was) for a line of fewer than two points.
    bool showProfile(const CDim& line, const CZRimage& image, double sx, double sy, const std::string& units);
};

// A chart given one trace to show (".zrxy").
class xychartdoc : public ZchartDoc {
public:
    std::string defaultExtension() const override { return ".zrxy"; }
    std::string saveFilter() const override { return "XY Chart files (*.zrxy)|*.zrxy||"; }
    // Replaces whatever the chart showed by this trace.
    void showTrace(std::unique_ptr<ZRTrace> trace);
    // The status pane's text for the cursor's y.
    static std::string cursorText(double y);
};
