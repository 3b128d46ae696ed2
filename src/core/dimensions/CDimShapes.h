#pragma once
// The closed shapes: a circle given by the two ends of a diameter, a rectangle by
// two opposite corners, and an irregular polygon whose ring is closed on Finish.

#include "core/dimensions/CDimLine.h"

class CDimCircle : public CDimLine {
    ORVALIS_SERIAL_CLASS(CDimCircle)
public:
    int AddPoint(DimPoint point) override;
    double Area(double sx, double sy) const override;
    // The whole area when the bounding rectangle meets the region's rectangle.
    double AreaInRect(const DimRect& region, bool round, double sx, double sy) const override;
    void Recalc() override;
    void DrawShape(DrawContext& dc, bool marks) const override;
    void CentreD(DimPoint& point, double& x, double& y) const override;
    void Centre(DimPoint& point) const override;
    // A circle is kept whole when the region reaches it (by its bounding
    // rectangle, as its area in a region is counted), else it goes.
    bool ClipToRegion(const DimRect& region, bool round) override;
    // Radius in pixels, 0 unless there are exactly two points.
    double radius() const;

    DimRect bounds;
};

class CDimRect : public CDimLine {
    ORVALIS_SERIAL_CLASS(CDimRect)
public:
    int AddPoint(DimPoint point) override;
    double Area(double sx, double sy) const override;
    // The scaled area shared with the region's rectangle.
    double AreaInRect(const DimRect& region, bool round, double sx, double sy) const override;
    void Recalc() override;
    void DrawShape(DrawContext& dc, bool marks) const override;
    void CentreD(DimPoint& point, double& x, double& y) const override;
    void Centre(DimPoint& point) const override;
    // The rectangle shared with the region's rectangle (for a round region, the
    // square around its circle, when the part reaches the circle).
    bool ClipToRegion(const DimRect& region, bool round) override;

    DimRect bounds;
};

class CDimPolygon : public CDim {
    ORVALIS_SERIAL_CLASS(CDimPolygon)
public:
    double Area(double sx, double sy) const override;
    // The whole area when the outline reaches the region.
    double AreaInRect(const DimRect& region, bool round, double sx, double sy) const override;
    void DrawShape(DrawContext& dc, bool marks) const override;
    // Centroid: the mean of the ring's corners.
    void CentreD(DimPoint& point, double& x, double& y) const override;
    void Centre(DimPoint& point) const override;
    // Appends the first point again when the last differs from it.
    void Finish() override;
    // The part of the polygon inside the region, closed again.
    bool ClipToRegion(const DimRect& region, bool round) override;
};
