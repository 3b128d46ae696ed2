// Printing a line scan: one page with the subject header, the picture pane
// (space-time image and its velocity lines) above and the velocity chart
// below, whichever pane has the focus; PDF where no printer is installed.

#include "gui/charts/ZchartView.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/PrintTarget.h"
#include "gui/shell/ShownText.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

void ZlineScanView::print(QPrinter& printer) {
    QPainter p(&printer);
    if (!p.isActive()) return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    QStringList lines = picture_->headerLines();
    for (QString& line : lines)
        if (line.startsWith("Trace : "))
            line = QString("Traces : %1; %2, %3")
                       .arg(shownText(shown_), LineScanTrace::Cbv, LineScanTrace::Correlation);
    const int top = ZchartView::paintHeader(p, printer, area, lines);
    // One scale for both panes, so that their time axes line up; the picture
    // above, the velocity chart close below it.
    const QSize upper = picture_->printedSize(), lower = velocity_->printedSize();
    const int gap = (area.bottom() - top) / 40;
    const double scale = std::min(double(area.width()) / std::max(upper.width(), lower.width()),
                                  double(area.bottom() - top - gap) / (upper.height() + lower.height()));
    if (!(scale > 0)) return;
    const int upperHeight = int(upper.height() * scale);
    picture_->paintChart(p, QRect(area.left(), top, area.width(), upperHeight));
    velocity_->paintChart(
        p, QRect(area.left(), top + upperHeight + gap, area.width(), int(lower.height() * scale)));
}

bool ZlineScanView::printToChosenDevice() {
    return printDocument(*doc_, this, QPageLayout::Portrait, [this](QPrinter& printer) { print(printer); });
}

bool ZlineScanView::showPrintPreview() {
    previewDocument(*doc_, this, QPageLayout::Portrait, QSize(800, 1000),
                    [this](QPrinter& printer) { print(printer); });
    return true;
}
