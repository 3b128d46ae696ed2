/*
 * Carries out DrawContext calls on a QPainter, converting colours, pen styles, point lists and
 * edge rectangles to Qt types. Pen, brush and font height go straight into the painter's state.
 * The text colour is kept apart and is set only during each text call, and the pen is restored
 * afterwards, so text never changes the pen that later shapes use.
 */
#include "gui/shell/QPainterDrawContext.h"
#include "gui/shell/ShownText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace {
QColor toQColor(DrawColour c) {
    return QColor(drawRed(c), drawGreen(c), drawBlue(c));
}

Qt::PenStyle toQtStyle(PenStyle s) {
    switch (s) {
    case PenStyle::Solid:
        return Qt::SolidLine;
    case PenStyle::Dash:
        return Qt::DashLine;
    case PenStyle::Dot:
        return Qt::DotLine;
    case PenStyle::DashDot:
        return Qt::DashDotLine;
    case PenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case PenStyle::None:
        return Qt::NoPen;
    }
    // Reached only for a value outside the listed styles; such a value draws solid.
    return Qt::SolidLine;
}

QPolygon toPolygon(const std::vector<DrawPoint>& points) {
    QPolygon poly;
    poly.reserve(qsizetype(points.size()));
    for (const DrawPoint& p : points) poly << QPoint(p.x, p.y);
    return poly;
}

// A rectangle given by its edges, right and bottom excluded as the old drawing
// calls had them, whichever way round the corners come.
QRect edgeRect(int left, int top, int right, int bottom) {
    // Example: edges 10, 20, 5, 8 give the corners (5,8) and (9,19), which makes a rectangle 5
    // wide and 12 high.
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}
} // namespace

QPainterDrawContext::QPainterDrawContext(QPainter& painter) : painter_(painter) {}

void QPainterDrawContext::setPen(const DrawPen& pen) {
    QPen p(toQColor(pen.colour));
    p.setStyle(toQtStyle(pen.style));
    // A negative width becomes 0, which Qt draws as a one-pixel cosmetic pen.
    p.setWidth(std::max(0, pen.width));
    painter_.setPen(p);
}

void QPainterDrawContext::setBrush(const DrawBrush& brush) {
    if (brush.style == BrushStyle::Hollow)
        painter_.setBrush(Qt::NoBrush);
    else
        painter_.setBrush(toQColor(brush.colour));
}

void QPainterDrawContext::setTextColour(DrawColour colour) {
    textColour_ = colour;
}

void QPainterDrawContext::setFontHeight(int height) {
    // A zero or negative height leaves the current font as it is.
    if (height <= 0) return;
    QFont f = painter_.font();
    f.setPixelSize(height);
    painter_.setFont(f);
}

void QPainterDrawContext::line(DrawPoint from, DrawPoint to) {
    painter_.drawLine(from.x, from.y, to.x, to.y);
}

void QPainterDrawContext::polyline(const std::vector<DrawPoint>& points) {
    // Fewer than two points draw nothing, here and for polygons.
    if (points.size() >= 2) painter_.drawPolyline(toPolygon(points));
}

void QPainterDrawContext::polygon(const std::vector<DrawPoint>& points) {
    if (points.size() >= 2) painter_.drawPolygon(toPolygon(points));
}

void QPainterDrawContext::ellipse(int left, int top, int right, int bottom) {
    painter_.drawEllipse(edgeRect(left, top, right, bottom));
}

void QPainterDrawContext::rectangle(int left, int top, int right, int bottom) {
    painter_.drawRect(edgeRect(left, top, right, bottom));
}

void QPainterDrawContext::text(DrawPoint at, const std::string& text) {
    QPen saved = painter_.pen();
    painter_.setPen(toQColor(textColour_));
    QFontMetrics fm(painter_.font());
    // The given point is the top of the first line; adding the ascent gives the baseline that
    // drawText expects. Each "\n"-separated line then sits one line spacing lower.
    int y = at.y + fm.ascent();
    for (const QString& line : shownText(text).split('\n')) {
        painter_.drawText(at.x, y, line);
        y += fm.lineSpacing();
    }
    painter_.setPen(saved);
}
