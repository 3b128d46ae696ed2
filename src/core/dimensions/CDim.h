#pragma once
// A measuring shape drawn on an image: defining points in image pixels, a colour,
// a line width and a label. Measurements take an x and a y scale (units per
// pixel); 1.0 and 1.0 measure in pixels. The base draws and measures an open
// polyline; CDimLine adds the thick outline and tortuosity, and the circle,
// rectangle and polygon classes their own areas and outlines.

#include "core/archive/Archive.h"
#include "core/dimensions/DimGeometry.h"
#include "core/shell/DrawContext.h"

#include <memory>
#include <string>
#include <vector>

class CDimLine;

class CDim : public Serializable {
    ORVALIS_SERIAL_CLASS(CDim)
public:
    static constexpr int32_t RecordVersion = 3;
    static constexpr int32_t OldestRecordVersion = 255;
    static constexpr DrawColour OldRecordColour = 0x0000FF;
    static constexpr int MarkSize = 3;

    CDim() = default;
    CDim(const CDim&) = delete;
    CDim& operator=(const CDim&) = delete;

    void Serialize(Archive& ar) override;

    int count() const { return int(points.size()); }
    bool GetPoint(int i, DimPoint& point) const;
    // Appends a point; returns its index, or -1 when the shape takes no more.
    virtual int AddPoint(DimPoint point);
    virtual double Length(double sx, double sy) const;
    virtual double XExtent(double sx) const;
    virtual double YExtent(double sy) const;
    // Scaled length of the parts of the segments that lie inside the region.
    virtual double LengthInRect(const DimRect& region, bool round, double sx, double sy) const;
    double ArcLength(int i, int j, double sx, double sy) const;
    double Distance(int i, int j, double sx, double sy) const;
    // Direction from point i to point j in radians; 0 for an index out of range.
    double Angle(int i, int j, double sx, double sy) const;
    virtual double Area(double sx, double sy) const;
    virtual double AreaInRect(const DimRect& region, bool round, double sx, double sy) const;

    // `text` (with the label on the next line) is written at the first point when not empty.
    void Draw(DrawContext& dc, bool highlight, const std::string& text) const;
    void DrawPointMark(DrawContext& dc, int i) const;
    virtual void DrawShape(DrawContext& dc, bool marks) const;

    int RemovePoint(int i);
    void Clear();
    bool PointAtLength(double length, DimPoint& point) const;
    bool PointAtFraction(double f, DimPoint& point) const;
    bool HitFirstPoint(DimPoint point) const;
    bool HitTest(const DimRect& region, bool round) const;
    bool AllPointsIn(const DimRect& rect) const;
    void MoveTo(DimPoint point);
    void Offset(int dx, int dy);
    void Rotate(double angle, double cx, double cy);
    virtual void Recalc() {}
    std::unique_ptr<CDim> Clone() const;
    virtual void CentreD(DimPoint& point, double& x, double& y) const;
    virtual void Centre(DimPoint& point) const;
    std::unique_ptr<CDimLine> MakeCrossLine(double length) const;
    bool MakePerpendiculars(CDim& a, CDim& b) const;
    virtual double Tortuosity0() const { return 0.0; }
    virtual double Tortuosity1(double sx, double sy, int& count) {
        (void)sx, (void)sy;
        count = 0;
        return 0.0;
    }
    void Scale(int mul, int div);
    // Keeps the parts inside the region; false when the shape does not reach it.
    // The base clips an open polyline; closed shapes clip as what they are.
    virtual bool ClipToRegion(const DimRect& region, bool round);
    bool AnyPointIn(const DimRect& region, bool round) const;
    bool PointIn(int i, const DimRect& region, bool round) const;
    virtual void Finish() {}

    DrawColour colour = 0;
    std::string label;
    bool selected = false;
    std::vector<DimPoint> points;
    int32_t width = 1;

protected:
    std::vector<DrawPoint> drawPoints() const;
};
