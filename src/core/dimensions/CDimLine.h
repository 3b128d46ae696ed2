#pragma once
// A line or polyline dimension (a single point is a count mark). A line wider
// than one pixel is drawn as its outline polygon; the inflection points that the
// tortuosity measure finds are kept as marks.

#include "core/dimensions/CDim.h"

// The thresholds of the bend-counting tortuosity, shared by the whole program
// (settings section "tortuosity"), and its trace switch for the diagnostic log.
struct TortuosityParams {
    double minLength = 10.0;      // "minlength": shorter steps merge into the next one (scaled units)
    double minCurveLength = 20.0; // "mincurvelength": shorter bends are not counted
    double minAngle = 5.0;        // "minangle": smaller turns (degrees) do not end a bend
    bool trace = false;
};
// Read from the settings store on first use.
TortuosityParams& tortuosityParams();
void reloadTortuosityParams();

class CDimLine : public CDim {
    ORVALIS_SERIAL_CLASS(CDimLine)
public:
    void Recalc() override;
    void DrawShape(DrawContext& dc, bool marks) const override;
    void CentreD(DimPoint& point, double& x, double& y) const override;
    void Centre(DimPoint& point) const override;
    // Path length over end-to-end distance in pixels; 1.0 below three points.
    double Tortuosity0() const override;
    // Bends of alternating direction: (count - 1) x the summed (arc / chord - 1) over
    // the path length; 0 with fewer than two bends. Sets the marks.
    double Tortuosity1(double sx, double sy, int& count) override;

    std::vector<DimPoint> outline; // 2 x point count points, empty when the line is thin
    std::vector<DimPoint> marks;

private:
    void drawMarks(DrawContext& dc) const;
};
