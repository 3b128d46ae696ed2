#pragma once
// What overlays (dimensions, grids, markers) draw on. The desktop program adapts
// it to a QPainter; tests record the calls. Coordinates are in the caller's
// drawing units (image pixels unless the caller scales).

#include <cstdint>
#include <string>
#include <vector>

struct DrawPoint {
    int x = 0, y = 0;
    bool operator==(const DrawPoint&) const = default;
};

// A colour as the Windows COLORREF byte order keeps it: 0x00BBGGRR.
using DrawColour = uint32_t;
constexpr DrawColour drawRgb(int r, int g, int b) {
    return DrawColour(r & 255) | DrawColour(g & 255) << 8 | DrawColour(b & 255) << 16;
}
constexpr int drawRed(DrawColour c) {
    return int(c & 255);
}
constexpr int drawGreen(DrawColour c) {
    return int(c >> 8 & 255);
}
constexpr int drawBlue(DrawColour c) {
    return int(c >> 16 & 255);
}

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, None };
enum class BrushStyle { Solid, Hollow };

struct DrawPen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    DrawColour colour = 0;
    bool operator==(const DrawPen&) const = default;
};

struct DrawBrush {
    BrushStyle style = BrushStyle::Hollow;
    DrawColour colour = 0;
    bool operator==(const DrawBrush&) const = default;
};

class DrawContext {
public:
    virtual ~DrawContext() = default;

    virtual void setPen(const DrawPen& pen) = 0;
    virtual void setBrush(const DrawBrush& brush) = 0;
    virtual void setTextColour(DrawColour colour) = 0;
    // Text height in drawing units; 0 keeps the context's default font.
    virtual void setFontHeight(int height) = 0;

    virtual void line(DrawPoint from, DrawPoint to) = 0;
    virtual void polyline(const std::vector<DrawPoint>& points) = 0;
    // Closed and filled with the brush.
    virtual void polygon(const std::vector<DrawPoint>& points) = 0;
    // The ellipse inscribed in the rectangle, filled with the brush.
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    // Text with its top-left corner at `at`, on a transparent background, unclipped;
    // each '\n' starts a new line below the first.
    virtual void text(DrawPoint at, const std::string& text) = 0;
};
