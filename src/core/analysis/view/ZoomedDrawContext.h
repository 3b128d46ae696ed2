#pragma once
// Draws image-pixel overlays onto a window or page: every point is moved to
// the middle of its pixel at the zoom, less the scroll position, and handed to
// the context underneath. Pens and text keep their device size, so lines stay
// one pixel thin and labels readable at every zoom.

#include "core/analysis/view/ViewZoom.h"
#include "core/shell/DrawContext.h"

#include <algorithm>

class ZoomedDrawContext : public DrawContext {
public:
    // `penScale` widens every pen (printing on a fine device).
    ZoomedDrawContext(DrawContext& device, ViewZoom zoom, int scrollX, int scrollY, int penScale = 1)
        : device_(device), zoom_(zoom), scrollX_(scrollX), scrollY_(scrollY), penScale_(penScale) {}

    DrawPoint map(DrawPoint p) const {
        return {int(zoom_.toViewCentre(p.x) - scrollX_), int(zoom_.toViewCentre(p.y) - scrollY_)};
    }

    void setPen(const DrawPen& pen) override {
        DrawPen scaled = pen;
        scaled.width = std::max(1, pen.width) * penScale_;
        device_.setPen(scaled);
    }
    void setBrush(const DrawBrush& brush) override { device_.setBrush(brush); }
    void setTextColour(DrawColour colour) override { device_.setTextColour(colour); }
    void setFontHeight(int height) override { device_.setFontHeight(height); }
    void line(DrawPoint from, DrawPoint to) override { device_.line(map(from), map(to)); }
    void polyline(const std::vector<DrawPoint>& points) override { device_.polyline(mapAll(points)); }
    void polygon(const std::vector<DrawPoint>& points) override { device_.polygon(mapAll(points)); }
    // Shapes given by edges (right and bottom excluded) keep to the pixels' spans.
    void ellipse(int left, int top, int right, int bottom) override {
        device_.ellipse(edgeX(left), edgeY(top), edgeX(right), edgeY(bottom));
    }
    void rectangle(int left, int top, int right, int bottom) override {
        device_.rectangle(edgeX(left), edgeY(top), edgeX(right), edgeY(bottom));
    }
    void text(DrawPoint at, const std::string& text) override { device_.text(map(at), text); }

private:
    int edgeX(int x) const { return int(zoom_.toView(x) - scrollX_); }
    int edgeY(int y) const { return int(zoom_.toView(y) - scrollY_); }
    std::vector<DrawPoint> mapAll(const std::vector<DrawPoint>& points) const {
        std::vector<DrawPoint> out;
        out.reserve(points.size());
        for (const DrawPoint& p : points) out.push_back(map(p));
        return out;
    }

    DrawContext& device_;
    ViewZoom zoom_;
    int scrollX_, scrollY_;
    int penScale_;
};
