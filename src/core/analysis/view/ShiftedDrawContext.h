/*
 * Forwards every call to the target context it holds by reference, so the target must outlive this
 * object. Pen, brush, text colour and font height pass through unchanged. Every coordinate is
 * moved by the fixed offsets dx and dy: with dx 10 and dy -5, a line from (0,0) to (3,4) reaches
 * the target as (10,-5) to (13,-1).
 */
#pragma once
// Draws onto another context with every point moved by a whole number of
// pixels: shapes kept in one frame's pixels drawn where that frame lies.

#include "core/shell/DrawContext.h"

#include <vector>

class ShiftedDrawContext : public DrawContext {
public:
    ShiftedDrawContext(DrawContext& target, int dx, int dy) : target_(target), dx_(dx), dy_(dy) {}

    void setPen(const DrawPen& pen) override { target_.setPen(pen); }
    void setBrush(const DrawBrush& brush) override { target_.setBrush(brush); }
    void setTextColour(DrawColour colour) override { target_.setTextColour(colour); }
    void setFontHeight(int height) override { target_.setFontHeight(height); }
    void line(DrawPoint from, DrawPoint to) override { target_.line(shift(from), shift(to)); }
    void polyline(const std::vector<DrawPoint>& points) override { target_.polyline(shiftAll(points)); }
    void polygon(const std::vector<DrawPoint>& points) override { target_.polygon(shiftAll(points)); }
    void ellipse(int left, int top, int right, int bottom) override {
        target_.ellipse(left + dx_, top + dy_, right + dx_, bottom + dy_);
    }
    void rectangle(int left, int top, int right, int bottom) override {
        target_.rectangle(left + dx_, top + dy_, right + dx_, bottom + dy_);
    }
    void text(DrawPoint at, const std::string& text) override { target_.text(shift(at), text); }

private:
    DrawPoint shift(DrawPoint p) const { return {p.x + dx_, p.y + dy_}; }
    // Takes the points by value, so the copy is shifted in place and returned and the caller's
    // vector is left untouched.
    std::vector<DrawPoint> shiftAll(std::vector<DrawPoint> points) const {
        for (DrawPoint& p : points) p = shift(p);
        return points;
    }

    DrawContext& target_;
    int dx_, dy_;
};
