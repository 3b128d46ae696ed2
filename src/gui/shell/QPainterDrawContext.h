/*
 * Declares the DrawContext that draws through a QPainter it holds by reference and does not own,
 * so the painter must outlive it.
 */
#pragma once
// Overlays draw through DrawContext; on screen and on paper that is a QPainter.

#include "core/shell/DrawContext.h"

class QPainter;

class QPainterDrawContext : public DrawContext {
public:
    explicit QPainterDrawContext(QPainter& painter);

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

private:
    QPainter& painter_;
    // Used only for text and applied per text call; it stays 0 until setTextColour is called.
    DrawColour textColour_ = 0;
};
