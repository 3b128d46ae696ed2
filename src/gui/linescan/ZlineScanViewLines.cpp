// The line-scan window's velocity lines: drawn with the mouse on the
// space-time image, their ends grabbed and moved, the grabbed one deleted, and
// each labelled with its velocity.

#include "core/charts/CScreenTrace.h"
#include "gui/charts/ZchartView.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/ShownText.h"
#include "gui/shell/WindowHost.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// How far (in pixels) a press may miss a line's end and still grab it.
constexpr int EndReach = 6;
// A drag shorter than this (in pixels) is a click, not a line.
constexpr int ShortestLine = 4;
// Past this many lines (a Hough run) only the grabbed one is labelled.
constexpr size_t MostLabels = 30;

const QColor LineColour(255, 200, 0);
const QColor GrabbedColour(255, 80, 80);

// A label with a dark backing, readable on any grey of the picture.
void drawLabel(QPainter& p, QPointF at, const QString& text, const QColor& colour) {
    // The text bounds are padded 3 pixels at the sides and 1 pixel at the top and bottom, then
    // placed 6 pixels right of and just above the point.
    const QFontMetricsF fm(p.font());
    QRectF box = fm.boundingRect(text).adjusted(-3, -1, 3, 1);
    box.moveTopLeft(at + QPointF(6, -box.height() - 2));
    p.fillRect(box, QColor(0, 0, 0, 170));
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}
} // namespace

// The position is made relative to the plot; x comes from the viewport and y from the screen
// trace. The result is nullopt unless scan2D is shown and the viewport is usable.
std::optional<QPointF> ZlineScanView::scanPointAt(QPointF panePos) const {
    const CScreenTrace* screen = picture_->activeScreen();
    const QRect plot = picture_->plotRect();
    const ChartViewport& v = picture_->chartViewport();
    if (!screen || shown_ != LineScanTrace::Scan2D || !v.usable()) return std::nullopt;
    const QPointF p = panePos - plot.topLeft();
    return QPointF(v.xAt(p.x()), screen->valueAtPixel(p.y(), plot.height()));
}

// The inverse of scanPointAt, shifted back by the plot's top-left corner.
std::optional<QPointF> ZlineScanView::panePosOf(QPointF scanPoint) const {
    const CScreenTrace* screen = picture_->activeScreen();
    const QRect plot = picture_->plotRect();
    const ChartViewport& v = picture_->chartViewport();
    if (!screen || shown_ != LineScanTrace::Scan2D || !v.usable()) return std::nullopt;
    return QPointF(v.pixelOfX(scanPoint.x()), screen->pixelOfValue(scanPoint.y(), plot.height())) +
           plot.topLeft();
}

QString ZlineScanView::velocityText(double velocity) const {
    const C2DTrace* scan = doc_->twoDTrace(LineScanTrace::Scan2D);
    const QString units = shownText(scan ? scan->yUnits : std::string());
    const double size = std::fabs(velocity);
    // The decimals shrink as the size grows: 123.4 shows as "123", 12.34 as "12.3" and 1.234 as
    // "1.23", each followed by the scan's y units and "/s".
    const int decimals = size >= 100 ? 0 : size >= 10 ? 1 : 2;
    return QString("%1 %2/s").arg(velocity, 0, 'f', decimals).arg(units);
}

void ZlineScanView::drawLines(QPainter& p, const ChartViewport& v, const CScreenTrace* screen) {
    if (!screen || shown_ != LineScanTrace::Scan2D) return;
    auto at = [&](double x, double y) { return QPointF(v.pixelOfX(x), screen->pixelOfValue(y, v.height)); };
    QPen pen(LineColour);
    // On paper the lines take the page's scale, or they would be a hair wide.
    pen.setCosmetic(p.device()->devType() != QInternal::Printer);
    const int grabbed = doc_->grabbedLine();
    // Up to 30 lines are all labelled and opaque; with 31, only the grabbed line is labelled and
    // the rest are drawn at alpha 110.
    const bool labelAll = doc_->manualLines.size() <= MostLabels;
    // Many lines (a Hough run) let the picture show through them.
    const int alpha = labelAll ? 255 : 110;
    for (size_t i = 0; i < doc_->manualLines.size(); ++i) {
        const ScanSegment& s = doc_->manualLines[i];
        const bool isGrabbed = int(i) == grabbed;
        const QColor colour = isGrabbed ? GrabbedColour : LineColour;
        // The grabbed line is always opaque and 2 pixels wide.
        pen.setColor(isGrabbed ? colour : QColor(colour.red(), colour.green(), colour.blue(), alpha));
        pen.setWidth(isGrabbed ? 2 : 1);
        p.setPen(pen);
        const QPointF a = at(s.x1, s.y1), b = at(s.x2, s.y2);
        p.drawLine(a, b);
        if (isGrabbed) {
            // The grabbed end, which the mouse moves.
            p.drawRect(QRectF(b - QPointF(3, 3), QSizeF(6, 6)));
        }
        if (labelAll || isGrabbed) drawLabel(p, (a + b) / 2, velocityText(s.velocity()), colour);
    }
    // While a drag draws a new line, a dashed preview with its velocity is drawn.
    if (drag_ == LineDrag::Drawing) {
        pen.setColor(GrabbedColour);
        pen.setWidth(1);
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        const QPointF a = at(drawFrom_.x(), drawFrom_.y()), b = at(drawTo_.x(), drawTo_.y());
        p.drawLine(a, b);
        const ScanSegment s{drawFrom_.x(), drawFrom_.y(), drawTo_.x(), drawTo_.y()};
        drawLabel(p, (a + b) / 2, velocityText(s.velocity()), GrabbedColour);
    }
}

bool ZlineScanView::eventFilter(QObject* watched, QEvent* event) {
    // Only the picture pane's events are handled here; all others go to the base class.
    if (watched != picture_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return linePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return lineMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return lineRelease(static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete with no modifiers is consumed only when it removed a line; otherwise the pane
        // gets the key.
        return key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && deleteGrabbedLine();
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool ZlineScanView::linePress(QMouseEvent* event) {
    const QPointF pos = event->position();
    // A press with another button, or outside the plot, is left to the pane.
    if (event->button() != Qt::LeftButton || !picture_->plotRect().contains(pos.toPoint())) return false;
    const std::optional<QPointF> point = scanPointAt(pos);
    if (!point) return false;
    picture_->setFocus(Qt::MouseFocusReason);
    pressPos_ = pos;
    const CScreenTrace* screen = picture_->activeScreen();
    // The grab reach is turned into data units: 6 pixels at 0.01 s per pixel is 0.06 s in x.
    const double bx = EndReach * std::fabs(picture_->chartViewport().xScale);
    const double by = EndReach * std::fabs(screen->yScale);
    // A press near an end grabs that line and starts moving the end; any other press starts a new
    // line at the point.
    if (doc_->grabManualLine(point->x(), point->y(), bx, by) >= 0) {
        drag_ = LineDrag::Moving;
        const ScanSegment& s = doc_->manualLines[size_t(doc_->grabbedLine())];
        showStatusPane(1, velocityText(s.velocity()));
    } else {
        drag_ = LineDrag::Drawing;
        drawFrom_ = drawTo_ = *point;
    }
    picture_->update();
    // The press is consumed, so the pane does not handle it as well.
    return true;
}

bool ZlineScanView::lineMove(QMouseEvent* event) {
    // Acts only during a drag with the left button held.
    if (drag_ == LineDrag::None || !(event->buttons() & Qt::LeftButton)) return false;
    const std::optional<QPointF> point = scanPointAt(event->position());
    // Off the image the event is consumed, but nothing changes.
    if (!point) return true;
    if (drag_ == LineDrag::Moving) {
        if (doc_->moveGrabbedEnd(point->x(), point->y()))
            showStatusPane(1, velocityText(doc_->manualLines[size_t(doc_->grabbedLine())].velocity()));
    } else {
        drawTo_ = *point;
        const ScanSegment s{drawFrom_.x(), drawFrom_.y(), drawTo_.x(), drawTo_.y()};
        showStatusPane(1, velocityText(s.velocity()));
    }
    picture_->update();
    return true;
}

bool ZlineScanView::lineRelease(QMouseEvent* event) {
    if (drag_ == LineDrag::None || event->button() != Qt::LeftButton) return false;
    const LineDrag drag = drag_;
    // The state is cleared before the release is handled, so no later move continues the drag.
    drag_ = LineDrag::None;
    const std::optional<QPointF> point = scanPointAt(event->position());
    const QPointF moved = event->position() - pressPos_;
    // A click moves less than 4 pixels on both axes: (3, 2) is a click, while (5, 0) draws a line.
    const bool isClick = std::max(std::fabs(moved.x()), std::fabs(moved.y())) < ShortestLine;
    // A moved end needs no work here, since lineMove has already moved it.
    if (drag == LineDrag::Drawing) {
        if (point) drawTo_ = *point;
        if (!isClick) {
            doc_->addManualLine({drawFrom_.x(), drawFrom_.y(), drawTo_.x(), drawTo_.y()});
        } else if (point) {
            // A click off every line moves the cursor, as on any chart.
            picture_->setCursorX(point->x());
        }
    }
    // Every release repaints all views, which also clears the dashed preview.
    doc_->UpdateAllViews(nullptr, ZchartDoc::HintDisplay);
    return true;
}

bool ZlineScanView::deleteGrabbedLine() {
    // Deletion works only while scan2D is shown and the document has a grabbed line.
    if (shown_ != LineScanTrace::Scan2D || !doc_->deleteGrabbedLine()) return false;
    doc_->UpdateAllViews(nullptr, ZchartDoc::HintDisplay);
    return true;
}
