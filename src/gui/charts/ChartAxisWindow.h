#pragma once
// One axis window of a chart view ("XAXIS" below the plot, "YAXIS" left of it):
// the axis's ticks, labels and caption, the view's cursor as an inverted line,
// and a plus and a minus mark whose clicks the view answers.

#include "core/charts/CAxis.h"

#include <QRect>
#include <QWidget>

class QPainter;

class ChartAxisWindow : public QWidget {
    Q_OBJECT
public:
    ChartAxisWindow(bool xAxis, QWidget* parent);

    // The axis as the view last set it, and the value at its first pixel
    // (left end of the x axis, bottom end of the y axis).
    CAxis axis;
    double startValue = 0.0;
    // The cursor's pixel along the axis, -1 for none.
    int cursorPixel = -1;
    bool isXAxis() const { return xAxis_; }

    // Where the plus and the minus marks sit in the window.
    QRect plusMark() const;
    QRect minusMark() const;

    // Draws an axis into `area` of any device (the window, a printed page).
    static void paintAxis(QPainter& p, const CAxis& axis, QRect area, double startValue, bool xAxis,
                          int cursorPixel, bool marks);

signals:
    // '+' or '-'.
    void markClicked(char mark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool xAxis_;
};
