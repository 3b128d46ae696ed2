/*
 * Draws one chart axis: its baseline, tick marks, major-tick labels that never overlap, the
 * caption, two zoom marks and an inverted cursor line. It also turns left clicks on those marks
 * into markClicked signals. paintAxis is static and takes everything it needs as arguments, so the
 * window's paintEvent and a printed page can both use it. The window passes in its public axis,
 * startValue and cursorPixel, which the owner sets before asking for a repaint. markRect places
 * the marks both for painting and for hit-testing in mousePressEvent, so what is drawn and what is
 * clickable agree.
 */
#include "gui/charts/ChartAxisWindow.h"

#include "gui/shell/ShownText.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {
constexpr int MarkSize = 14;

// Index 0 and 1 choose the first and second slot. On the x axis the slots sit at the bottom right:
// with right() at 99, index 0 starts at 99 - 2*16 = 67 and index 1 at 83, each 14 wide with 2
// pixels between them. On the y axis, index 0 starts at top + 2 and index 1 at top + 18.
QRect markRect(QRect area, bool xAxis, int index) {
    // x axis: bottom right corner, minus then plus; y axis: top left corner, plus over minus.
    if (xAxis)
        return {area.right() - (2 - index) * (MarkSize + 2), area.bottom() - MarkSize - 1, MarkSize,
                MarkSize};
    return {area.left() + 2, area.top() + 2 + index * (MarkSize + 2), MarkSize, MarkSize};
}

void drawMark(QPainter& p, QRect r, bool plus) {
    // The box is shrunk by one pixel on the right and bottom so its outline stays inside r, which
    // is also the click area; the bar through the centre is 7 pixels long.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QPoint c = r.center();
    p.drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
    if (plus) p.drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
}
} // namespace

// The object name tells the two axis windows apart. WA_OpaquePaintEvent holds because paintEvent
// fills the whole rect before drawing anything.
ChartAxisWindow::ChartAxisWindow(bool xAxis, QWidget* parent) : QWidget(parent), axis(xAxis), xAxis_(xAxis) {
    setObjectName(xAxis ? "XAXIS" : "YAXIS");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

QRect ChartAxisWindow::plusMark() const {
    // On the x axis plus is slot 1, right of minus; on the y axis it is slot 0, above minus,
    // matching where paintAxis draws it.
    return markRect(rect(), xAxis_, xAxis_ ? 1 : 0);
}

QRect ChartAxisWindow::minusMark() const {
    return markRect(rect(), xAxis_, xAxis_ ? 0 : 1);
}

void ChartAxisWindow::paintAxis(QPainter& p, const CAxis& axis, QRect area, double startValue, bool xAxis,
                                int cursorPixel, bool marks) {
    // Save and restore wrap the whole call, so the clip, the composition mode and pen changes
    // don't leak to the caller's painter.
    p.save();
    p.setClipRect(area);
    const QFontMetrics fm = p.fontMetrics();
    const int length = xAxis ? area.width() : area.height();
    // length - 1 is the index of the last pixel, so tick pixels run from 0 to length - 1.
    const std::vector<AxisTick> ticks = axis.ticks(startValue, length - 1);
    // Major ticks are at least 3 pixels and minor ticks at least 2, so ticks stay visible even if
    // the axis asks for shorter ones.
    const int major = std::max(3, axis.majorTickLength), minor = std::max(2, axis.minorTickLength);
    // Labels that would run into the one before are left out, so none overlap.
    int lastLabelEnd = std::numeric_limits<int>::min();
    // The vertical counterpart starts at the int maximum, so the first y label always fits.
    int lastLabelTop = std::numeric_limits<int>::max();
    if (xAxis) {
        p.drawLine(area.left(), area.top(), area.right(), area.top());
        for (const AxisTick& t : ticks) {
            const int x = area.left() + t.pixel;
            p.drawLine(x, area.top(), x, area.top() + (t.major ? major : minor));
            if (!t.major) continue;
            const QString text = QString::fromStdString(axis.label(t.value)).trimmed();
            const int w = fm.horizontalAdvance(text);
            // The label is centred on its tick and then clamped into the area: a 40-pixel label at
            // x = 10 with left() = 0 starts at 0, not -10.
            const int left = std::clamp(x - w / 2, area.left(), area.right() - w);
            // A label must start at least one average character width past the previous label's
            // end; otherwise it is skipped, leaving a visible gap between neighbours.
            if (left <= lastLabelEnd + fm.averageCharWidth()) continue;
            p.drawText(left, area.top() + major + 2 + fm.ascent(), text);
            lastLabelEnd = left + w;
        }
        const QString caption = shownText(axis.caption());
        // The caption is centred on the bottom text line, in a box that stops 36 pixels (two slots
        // of MarkSize + 4) short of the right edge, where the marks sit.
        p.drawText(
            QRect(area.left(), area.bottom() - fm.height(), area.width() - 2 * (MarkSize + 4), fm.height()),
            Qt::AlignCenter, caption);
    } else {
        p.drawLine(area.right(), area.top(), area.right(), area.bottom());
        for (const AxisTick& t : ticks) {
            // Pixels are counted up from the bottom edge, so larger values sit higher.
            const int y = area.bottom() - t.pixel;
            p.drawLine(area.right() - (t.major ? major : minor), y, area.right(), y);
            if (!t.major) continue;
            const QString text = QString::fromStdString(axis.label(t.value)).trimmed();
            // The label is centred on its tick and clamped so it stays a whole line inside the
            // area.
            const int top = std::clamp(y - fm.height() / 2, area.top(), area.bottom() - fm.height());
            // The ticks run upwards: a label must end above the one drawn before.
            if (top + fm.height() > lastLabelTop) continue;
            p.drawText(QRect(area.left(), top, area.width() - major - 3, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, text);
            lastLabelTop = top;
        }
        // The caption reads upwards along the left edge.
        p.save();
        // The origin moves to the caption's line at the left and to the vertical middle; after the
        // -90 degree turn, the painter's x axis points up the window.
        p.translate(area.left() + fm.ascent() + 1, area.center().y());
        p.rotate(-90);
        const int span = area.height() - 2 * (MarkSize + 4);
        p.drawText(QRect(-span / 2 + (MarkSize + 4), -fm.ascent(), span, fm.height()), Qt::AlignCenter,
                   shownText(axis.caption()));
        p.restore();
    }
    if (marks) {
        // The marks use the same rectangles that plusMark and minusMark test clicks against; plus
        // is drawn first.
        drawMark(p, markRect(area, xAxis, xAxis ? 1 : 0), true);
        drawMark(p, markRect(area, xAxis, xAxis ? 0 : 1), false);
    }
    // Any cursorPixel outside 0 to length - 1, including the -1 meaning none, draws no line.
    if (cursorPixel >= 0 && cursorPixel < length) {
        // XOR with white inverts the pixels under the line, so the cursor shows on any background
        // colour.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        if (xAxis)
            p.drawLine(area.left() + cursorPixel, area.top(), area.left() + cursorPixel, area.bottom());
        else
            p.drawLine(area.left(), area.bottom() - cursorPixel, area.right(), area.bottom() - cursorPixel);
    }
    p.restore();
}

void ChartAxisWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Filling the whole rect first keeps the promise made by WA_OpaquePaintEvent.
    p.fillRect(rect(), palette().window());
    p.setPen(palette().windowText().color());
    paintAxis(p, axis, rect(), startValue, xAxis_, cursorPixel, true);
}

void ChartAxisWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // Only the left button counts, and a click outside both marks does nothing.
    if (plusMark().contains(at))
        emit markClicked('+');
    else if (minusMark().contains(at))
        emit markClicked('-');
}
