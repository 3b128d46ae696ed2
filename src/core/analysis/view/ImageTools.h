#pragma once
// The mouse tools of the image views: what a press, a drag, a release or a
// double click does with the current tool, as a state machine over image
// coordinates. The view converts window positions to image pixels, passes
// them in, and draws the rubber band this machine reports.
//
// The current tool is shared by every image view; the drag state belongs to
// one view. Shapes go into the target's current list (the Dustmask list for
// dust marks).

#include "core/dimensions/CDimList.h"

#include <optional>

// What the tools work on: the image document, or a test's fake.
class ImageToolTarget {
public:
    virtual ~ImageToolTarget() = default;
    virtual CDimList& toolList() = 0;
    virtual int toolListIndex() const = 0;
    virtual CDimList& dustMaskList() = 0;
    virtual DimRect roi() const = 0;
    virtual void setRoi(const DimRect& rect) = 0;
    virtual bool roundRoi() const = 0;
    virtual void setOrigin(DimPoint point) = 0;
    virtual void setTarget(DimPoint point) = 0;
    // The trace tool's start (capillary tracing); nothing by default.
    virtual void startTrace(DimPoint point) { (void)point; }
    // A dimension of `list` changed (index -1: several or a removal).
    virtual void dimensionsChanged(CDimList& list, int index) = 0;
    // The ROI, origin or target changed.
    virtual void overlaysChanged() = 0;
};

namespace Tool {
enum : int {
    Select = 0,
    Move = 1, // transient, while dragging dimensions
    Pan = 4,
    Roi = 5,
    MoveRoi = 6, // transient, while dragging the ROI
    Origin = 7,
    Counting = 8,
    DimensionLine = 9,
    Polyline = 10,
    FreehandLine = 11,
    Crosshair = 12,
    Circle = 13,
    Polygon = 14,
    FreehandArea = 15,
    Trace = 16,
    DustMark = 18,
    AmcRegion = 19, // a rectangle in the current list (the video window's "Edit AMC regions")
};
} // namespace Tool

// Kinds of CDimList::Add the tools use.
namespace DimKind {
enum : int { CountMark = 0, Line = 1, FreehandLine = 3, Circle = 4, Polygon = 5, Rect = 6 };
}

// The process-wide current tool.
int currentTool();
void setCurrentTool(int tool);

struct RubberBand {
    enum class Shape { Line, Rect, Ellipse };
    Shape shape = Shape::Line;
    DimPoint from, to;
};

class ImageTools {
public:
    enum DragMode { DragNone = 0, DragDims = 1, DragRect = 2, DrawDim = 9 };
    struct Modifiers {
        bool shift = false;
        bool ctrl = false;
    };
    // The list that takes the "amc" snapping.
    static constexpr int AmcList = 7;
    static constexpr int AmcGrid = 8;
    static constexpr int AmcMinSize = 64;

    // Tool commands: selecting the active tool again returns to the select
    // tool; either way the current and the drawn dimension are reset.
    void selectTool(ImageToolTarget& target, int tool);
    // Ends an unfinished polyline or polygon (double click, another tool).
    void finishDrawing(ImageToolTarget& target);
    // Drops all transient state (the document was emptied).
    void reset();

    void press(ImageToolTarget& target, DimPoint p, Modifiers mods);
    // `buttonDown`: the left button is held.
    void move(ImageToolTarget& target, DimPoint p, Modifiers mods, bool buttonDown);
    void release(ImageToolTarget& target, DimPoint p, Modifiers mods);
    void doubleClick(ImageToolTarget& target, DimPoint p);

    // The shape to draw over the image while a drag or a drawing is under way.
    std::optional<RubberBand> rubberBand() const;
    // The dragged box in image pixels while a drag is under way (status readings).
    std::optional<DimRect> dragBox() const;

    int dragMode() const { return dragMode_; }
    int drawnDim() const { return drawnDim_; }
    DimPoint lastPoint() const { return last_; }
    // Where the amc list's points land.
    static DimPoint snapDown(DimPoint p);
    static DimPoint pushOut(DimPoint first, DimPoint second);

private:
    DimPoint placed(ImageToolTarget& target, DimPoint p, bool secondCorner) const;
    CDimList& listFor(ImageToolTarget& target, int tool) const;
    void startShape(ImageToolTarget& target, CDimList& list, DimPoint p, int kind, int mode);
    void addPoint(ImageToolTarget& target, CDimList& list, DimPoint p);
    void endDrawing(ImageToolTarget& target, bool finish);
    DimRect roiBox() const;

    DimPoint last_, dragStart_, dragEnd_, lastDrawnPoint_;
    DimRect roiAtPress_;
    int drawnDim_ = -1;
    int drawTool_ = -1;
    int dragMode_ = DragNone;
    bool buttonDown_ = false;
    bool roundDrag_ = false;
};
