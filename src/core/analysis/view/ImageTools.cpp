/*
 * Turns press, move, release and double-click events, given in image pixels, into changes on an
 * ImageToolTarget, driven by the process-wide current tool. Select switches to the transient Move
 * or MoveRoi tool for a drag, and release switches back. Click shapes take two presses,
 * multi-click shapes take a point per press until a double click, and freehand shapes take a point
 * per held move and end on release. drawnDim_ indexes the open shape in drawTool_'s list, and the
 * drag fields feed rubberBand and dragBox.
 */
#include "core/analysis/view/ImageTools.h"

#include <cmath>
#include <cstdlib>

namespace {
// Shared by every ImageTools; Move and MoveRoi last only from a press to its release.
int toolNow = Tool::Select;

bool isClickShape(int tool) {
    return tool == Tool::DimensionLine || tool == Tool::Circle || tool == Tool::DustMark ||
           tool == Tool::AmcRegion;
}
bool isMultiClick(int tool) {
    return tool == Tool::Polyline || tool == Tool::Polygon;
}
bool isFreehand(int tool) {
    return tool == Tool::FreehandLine || tool == Tool::FreehandArea;
}
int kindOf(int tool) {
    switch (tool) {
    case Tool::DimensionLine:
    case Tool::Polyline:
        return DimKind::Line;
    case Tool::FreehandLine:
        return DimKind::FreehandLine;
    case Tool::Circle:
        return DimKind::Circle;
    case Tool::Polygon:
    case Tool::FreehandArea:
        return DimKind::Polygon;
    case Tool::DustMark:
    case Tool::AmcRegion:
        return DimKind::Rect;
    default:
        return DimKind::CountMark;
    }
}
// Rounds down to a multiple of a positive step, negatives included: floorTo(13, 8) = 8, and
// floorTo(-3, 8) = (-10 / 8) * 8 = -8.
int floorTo(int v, int step) {
    return (v >= 0 ? v : v - step + 1) / step * step;
}
} // namespace

int currentTool() {
    return toolNow;
}

void setCurrentTool(int tool) {
    toolNow = tool;
}

DimPoint ImageTools::snapDown(DimPoint p) {
    return {floorTo(p.x, AmcGrid), floorTo(p.y, AmcGrid)};
}

// Keeps each side at least AmcMinSize long in the drag's direction, with a zero difference going
// positive: first (0, 0) and second (10, -100) give (64, -100).
DimPoint ImageTools::pushOut(DimPoint first, DimPoint second) {
    if (std::abs(second.x - first.x) < AmcMinSize)
        second.x = first.x + (second.x >= first.x ? AmcMinSize : -AmcMinSize);
    if (std::abs(second.y - first.y) < AmcMinSize)
        second.y = first.y + (second.y >= first.y ? AmcMinSize : -AmcMinSize);
    return second;
}

CDimList& ImageTools::listFor(ImageToolTarget& target, int tool) const {
    return tool == Tool::DustMark ? target.dustMaskList() : target.toolList();
}

// Only the amc list's points move. With a first corner at (8, 8), a second press at (30, 100)
// snaps to (24, 96); x is only 16 apart, so it is pushed to (72, 96), and snapping first keeps it
// on the grid.
DimPoint ImageTools::placed(ImageToolTarget& target, DimPoint p, bool secondCorner) const {
    if (drawTool_ == Tool::DustMark || target.toolListIndex() != AmcList) return p;
    p = snapDown(p);
    if (secondCorner && drawnDim_ >= 0) {
        DimPoint first;
        if (CDim* dim = target.toolList().at(drawnDim_); dim && dim->GetPoint(0, first))
            p = pushOut(first, p);
    }
    return p;
}

void ImageTools::reset() {
    drawnDim_ = -1;
    drawTool_ = -1;
    dragMode_ = DragNone;
    buttonDown_ = false;
    // No drag outlives a reset, so the transient drag tools fall back to Select.
    if (toolNow == Tool::Move || toolNow == Tool::MoveRoi) toolNow = Tool::Select;
}

void ImageTools::selectTool(ImageToolTarget& target, int tool) {
    // The open shape is ended before the tool changes.
    finishDrawing(target);
    setCurrentTool(currentTool() == tool ? Tool::Select : tool);
    target.toolList().current = -1;
    drawnDim_ = -1;
    dragMode_ = DragNone;
    target.dimensionsChanged(target.toolList(), -1);
}

void ImageTools::finishDrawing(ImageToolTarget& target) {
    if (drawnDim_ >= 0) endDrawing(target, true);
}

void ImageTools::startShape(ImageToolTarget& target, CDimList& list, DimPoint p, int kind, int mode) {
    drawTool_ = currentTool();
    drawnDim_ = -1; // so that placed() does not push the first corner
    p = placed(target, p, false);
    drawnDim_ = list.Add(p, kind);
    dragMode_ = mode;
    // All three points start at the first point, so the rubber band begins with zero length.
    dragStart_ = dragEnd_ = lastDrawnPoint_ = p;
    target.dimensionsChanged(list, drawnDim_);
}

void ImageTools::addPoint(ImageToolTarget& target, CDimList& list, DimPoint p) {
    CDim* dim = list.at(drawnDim_);
    if (!dim) return;
    DimPoint lastPoint;
    // Freehand moves within one pixel add nothing; other tools may repeat a point.
    if (dim->GetPoint(dim->count() - 1, lastPoint) && lastPoint == p && isFreehand(drawTool_)) return;
    dim->AddPoint(p);
    dragEnd_ = lastDrawnPoint_ = p;
    target.dimensionsChanged(list, drawnDim_);
}

void ImageTools::endDrawing(ImageToolTarget& target, bool finish) {
    // The list comes from the tool that drew the shape, not from the current tool.
    CDimList& list = listFor(target, drawTool_);
    int index = drawnDim_;
    // The drawing state is cleared before any check, so even a missing or removed shape leaves
    // nothing open.
    drawnDim_ = -1;
    dragMode_ = DragNone;
    CDim* dim = list.at(index);
    if (!dim) return;
    // A shape left with one point by an unfinished drawing would turn into a count mark.
    if (dim->count() < 2) {
        list.RemoveAt(index);
        target.dimensionsChanged(list, -1);
        return;
    }
    if (finish) dim->Finish();
    target.dimensionsChanged(list, index);
}

void ImageTools::press(ImageToolTarget& target, DimPoint p, Modifiers mods) {
    last_ = p;
    buttonDown_ = true;
    int tool = currentTool();
    CDimList& list = listFor(target, tool);
    switch (tool) {
    case Tool::Select: {
        if (mods.shift) {
            list.SelectAt(p);
            target.dimensionsChanged(list, list.current);
            return;
        }
        // A dimension at p starts a drag of the selection; failing that, a press inside a
        // non-empty ROI drags the ROI.
        if (list.FindNext(p, list.current) >= 0) {
            setCurrentTool(Tool::Move);
            dragMode_ = DragDims;
            dragStart_ = dragEnd_ = p;
            target.dimensionsChanged(list, list.current);
        } else if (DimRect roi = target.roi();
                   roi.right > roi.left && roi.bottom > roi.top && pointInRect(p, roi)) {
            setCurrentTool(Tool::MoveRoi);
            dragMode_ = DragRect;
            dragStart_ = dragEnd_ = p;
            // move() offsets this saved ROI, so the drag does not accumulate.
            roiAtPress_ = roi;
        }
        return;
    }
    case Tool::Roi:
        dragMode_ = DragRect;
        dragStart_ = dragEnd_ = p;
        // Whether the box is round is fixed at the press.
        roundDrag_ = target.roundRoi();
        return;
    case Tool::Origin:
        target.setOrigin(p);
        target.overlaysChanged();
        return;
    case Tool::Crosshair:
        target.setTarget(p);
        target.overlaysChanged();
        return;
    case Tool::Trace:
        target.startTrace(p);
        return;
    case Tool::Counting: {
        drawTool_ = tool;
        // Each press adds one count mark, and there is no second corner to push out.
        int index = list.Add(placed(target, p, false), DimKind::CountMark);
        target.dimensionsChanged(list, index);
        return;
    }
    default:
        break;
    }
    if (isClickShape(tool)) {
        // A second press with the same click tool adds the corner and closes the shape; an open
        // shape of another tool is ended before a new one starts.
        if (drawnDim_ >= 0 && drawTool_ == tool) {
            addPoint(target, list, placed(target, p, true));
            endDrawing(target, true);
        } else {
            finishDrawing(target);
            startShape(target, list, p, kindOf(tool), DrawDim);
        }
    } else if (isMultiClick(tool)) {
        if (drawnDim_ >= 0 && drawTool_ == tool)
            addPoint(target, list, placed(target, p, false));
        else {
            finishDrawing(target);
            startShape(target, list, p, kindOf(tool), DrawDim);
        }
    } else if (isFreehand(tool)) {
        // Every press starts a new freehand shape, because release ended the last one.
        finishDrawing(target);
        startShape(target, list, p, kindOf(tool), DrawDim);
    }
}

void ImageTools::move(ImageToolTarget& target, DimPoint p, Modifiers mods, bool buttonDown) {
    last_ = p;
    int tool = currentTool();
    switch (tool) {
    case Tool::Move:
        if (buttonDown && dragMode_ == DragDims) {
            CDimList& list = target.toolList();
            if (mods.ctrl)
                list.RotateSelectedTowards(list.current, p);
            else
                list.MoveSelected(list.current, p);
            dragEnd_ = p;
            target.dimensionsChanged(list, -1);
        }
        return;
    case Tool::MoveRoi:
        if (buttonDown && dragMode_ == DragRect) {
            // ROI (10, 10, 50, 50), pressed at (20, 20) and moved to (25, 18), becomes (15, 8, 55,
            // 48).
            int dx = p.x - dragStart_.x, dy = p.y - dragStart_.y;
            target.setRoi({roiAtPress_.left + dx, roiAtPress_.top + dy, roiAtPress_.right + dx,
                           roiAtPress_.bottom + dy});
            dragEnd_ = p;
            target.overlaysChanged();
        }
        return;
    case Tool::Roi:
        // The ROI is set only on release.
        if (buttonDown && dragMode_ == DragRect) dragEnd_ = p;
        return;
    default:
        break;
    }
    if (dragMode_ != DrawDim || drawnDim_ < 0) return;
    if (isFreehand(drawTool_)) {
        if (buttonDown) addPoint(target, listFor(target, drawTool_), placed(target, p, false));
    } else {
        // Click shapes place the cursor as a second corner, so the rubber band shows the snapped
        // and pushed-out corner.
        dragEnd_ = placed(target, p, isClickShape(drawTool_));
    }
}

void ImageTools::release(ImageToolTarget& target, DimPoint p, Modifiers mods) {
    (void)mods;
    last_ = p;
    // A release without a press recorded here sets no ROI.
    bool wasDown = buttonDown_;
    buttonDown_ = false;
    switch (currentTool()) {
    case Tool::Move:
    case Tool::MoveRoi:
        setCurrentTool(Tool::Select);
        dragMode_ = DragNone;
        return;
    case Tool::Roi:
        if (wasDown && dragMode_ == DragRect) {
            dragEnd_ = p;
            DimRect box = roiBox();
            // A click without a drag leaves no ROI: the whole image.
            target.setRoi(box.right > box.left && box.bottom > box.top ? box : DimRect{});
            dragMode_ = DragNone;
            target.overlaysChanged();
        }
        return;
    default:
        break;
    }
    // Only freehand shapes end on release; click and multi-click shapes stay open for more
    // presses.
    if (dragMode_ == DrawDim && isFreehand(drawTool_)) endDrawing(target, true);
}

void ImageTools::doubleClick(ImageToolTarget& target, DimPoint p) {
    if (drawnDim_ >= 0 && isMultiClick(drawTool_) && currentTool() == drawTool_) {
        last_ = p;
        endDrawing(target, true);
        return;
    }
    // Any other double click counts as a press without modifiers.
    press(target, p, {});
}

DimRect ImageTools::roiBox() const {
    if (roundDrag_) {
        // A round ROI is a square about the start whose half-side d is the vertical drag distance:
        // start (100, 100) and end (130, 60) give (60, 60, 140, 140), and a purely horizontal drag
        // gives an empty box.
        int d = std::abs(dragEnd_.y - dragStart_.y);
        return {dragStart_.x - d, dragStart_.y - d, dragStart_.x + d, dragStart_.y + d};
    }
    return normalised({dragStart_.x, dragStart_.y, dragEnd_.x, dragEnd_.y});
}

std::optional<RubberBand> ImageTools::rubberBand() const {
    if (dragMode_ == DragRect && currentTool() == Tool::Roi) {
        DimRect r = roiBox();
        return RubberBand{roundDrag_ ? RubberBand::Shape::Ellipse : RubberBand::Shape::Rect,
                          {r.left, r.top},
                          {r.right, r.bottom}};
    }
    if (dragMode_ != DrawDim || drawnDim_ < 0 || isFreehand(drawTool_)) return std::nullopt;
    if (drawTool_ == Tool::DustMark || drawTool_ == Tool::AmcRegion)
        return RubberBand{RubberBand::Shape::Rect, dragStart_, dragEnd_};
    if (drawTool_ == Tool::Circle) {
        // The drag is the circle's diameter: start (0, 0) and end (6, 8) give centre (3, 4),
        // radius 5, and a box from (-2, -1) to (8, 9).
        double cx = (dragStart_.x + dragEnd_.x) * 0.5, cy = (dragStart_.y + dragEnd_.y) * 0.5;
        double r = 0.5 * std::hypot(double(dragEnd_.x - dragStart_.x), double(dragEnd_.y - dragStart_.y));
        return RubberBand{RubberBand::Shape::Ellipse,
                          {truncToInt(cx - r), truncToInt(cy - r)},
                          {truncToInt(cx + r), truncToInt(cy + r)}};
    }
    // Lines, polylines and polygons show the segment from the last placed point to the cursor.
    return RubberBand{RubberBand::Shape::Line, lastDrawnPoint_, dragEnd_};
}

std::optional<DimRect> ImageTools::dragBox() const {
    if (dragMode_ == DragNone) return std::nullopt;
    // A round ROI reports its square; other drags report the span of start and end.
    if (dragMode_ == DragRect && currentTool() == Tool::Roi) return roiBox();
    return normalised({dragStart_.x, dragStart_.y, dragEnd_.x, dragEnd_.y});
}
