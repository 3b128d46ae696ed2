#pragma once
// A DrawContext that records every call, for tests of anything that draws.

#include "core/shell/DrawContext.h"

#include <string>
#include <vector>

struct DrawCall {
    enum class Kind { Pen, Brush, TextColour, FontHeight, Line, Polyline, Polygon, Ellipse, Rectangle, Text };
    Kind kind;
    DrawPen pen;                                  // Pen
    DrawBrush brush;                              // Brush
    DrawColour colour = 0;                        // TextColour
    int value = 0;                                // FontHeight
    std::vector<DrawPoint> points;                // Line (two), Polyline, Polygon, Text (one)
    int left = 0, top = 0, right = 0, bottom = 0; // Ellipse, Rectangle
    std::string text;                             // Text
};

class RecordingDrawContext : public DrawContext {
public:
    void setPen(const DrawPen& pen) override;
    void setBrush(const DrawBrush& brush) override;
    void setTextColour(DrawColour colour) override;
    void setFontHeight(int height) override;
    void line(DrawPoint from, DrawPoint to) override;
    void polyline(const std::vector<DrawPoint>& points) override;
    void polygon(const std::vector<DrawPoint>& points) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void text(DrawPoint at, const std::string& text) override;

    // The recorded calls of one kind, in order.
    std::vector<DrawCall> ofKind(DrawCall::Kind kind) const;
    size_t count(DrawCall::Kind kind) const { return ofKind(kind).size(); }
    // The pen in force at the last shape call (the default pen before any setPen).
    DrawPen currentPen() const { return pen_; }
    void clear() { calls.clear(); }

    std::vector<DrawCall> calls;

private:
    DrawPen pen_;
};
