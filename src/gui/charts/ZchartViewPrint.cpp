// Printing a chart: the subject header, then the plot with its axes fitted to
// the rest of the page; PDF where no printer is installed.

#include "core/settings/SettingsStore.h"
#include "gui/charts/ChartAxisWindow.h"
#include "gui/charts/ZchartView.h"
#include "gui/shell/PrintTarget.h"
#include "gui/shell/ShownText.h"

#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>

#include <ctime>
#include <filesystem>

// Builds the header text, draws it, then draws the chart in the space left below it, all with one
// painter on one printer. headerLines gathers the subject, file, chart, trace and print time.
// paintHeader draws those lines in the configured header font and returns the y at which the chart
// may begin. paintChart replays the window's own layout, scaled to the remaining area. print runs
// these steps in that order; printToChosenDevice and showPrintPreview hand it to the shared print
// helpers with a landscape page.
QStringList ZchartView::headerLines() const {
    QStringList lines;
    lines << "L u m i v e x";
    const std::vector<std::string> subject = doc_->reportSubjectLines();
    // With no subject lines there is a single placeholder, which says whether a database path is
    // set at all.
    if (subject.empty()) lines << (doc_->state().databasePath.empty() ? "NO DATABASE" : "NO SUBJECT");
    for (const std::string& s : subject) lines << QString::fromStdString(s);
    lines << "Filename : " + QString::fromStdString(doc_->GetPathName());
    lines << "Chart : " + shownText(doc_->GetTitle());
    // The trace line appears only while the document has an active trace.
    if (const ZRTrace* t = doc_->active()) lines << "Trace : " + shownText(t->name);
    char printed[128];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // %c is the locale's date and time; localtime_r fills local, so no shared static struct is
    // used.
    std::strftime(printed, sizeof printed, "%c", &local);
    lines << QString("Printed : ") + printed;
    return lines;
}

int ZchartView::paintHeader(QPainter& p, QPaintDevice& device, QRect area, const QStringList& lines) {
    QFont headerFont(QString::fromStdString(settings().getString("settings", "headerfont", "Arial")));
    // The setting is in tenths of a point: the default 80 gives 8.0 pt, and max(1, ...) keeps it
    // at least 0.1 pt.
    headerFont.setPointSizeF(std::max(1, settings().getInt("settings", "headerptsz", 80)) / 10.0);
    // Metrics are taken for the printer itself, so spacing and eliding are in its pixels, not the
    // screen's.
    const QFontMetrics fm(headerFont, &device);
    const int lineHeight = fm.lineSpacing();
    p.save();
    p.setFont(headerFont);
    p.setPen(Qt::black);
    // y is the baseline of the current line; each line's box starts one ascent above it.
    int y = area.top() + fm.ascent();
    for (int i = 0; i < lines.size(); ++i) {
        QFont f = headerFont;
        if (i == 0) {
            f.setBold(true);
            // The first line is bold and 1.4 times larger, but its spacing and eliding still come
            // from fm, the base font's metrics.
            f.setPointSizeF(headerFont.pointSizeF() * 1.4);
        }
        p.setFont(f);
        p.drawText(QRect(area.left(), y - fm.ascent(), area.width(), lineHeight),
                   Qt::AlignLeft | Qt::AlignTop, fm.elidedText(lines[i], Qt::ElideMiddle, area.width()));
        y += lineHeight;
    }
    // The rule sits just under the last line; the returned value leaves one more line of space
    // beneath it.
    p.drawLine(area.left(), y, area.right(), y);
    p.restore();
    // A line's space below the rule.
    return y + lineHeight;
}

QSize ZchartView::printedSize() {
    // A window never shown is laid out first.
    if (!fitted_) {
        // A resize from the current size to itself runs the layout, so plotRect and the axis sizes
        // are set before they are read.
        QResizeEvent resized(size(), size());
        resizeEvent(&resized);
    }
    const QRect plot = plotRect();
    // The chart runs from the origin, so the y axis to the left of the plot is included. Example:
    // plot right 599 and bottom 399 with a 40-pixel x axis give 600 x 440.
    return {plot.right() + 1, plot.bottom() + 1 + xAxis_->height()};
}

void ZchartView::paintChart(QPainter& p, QRect area) {
    // The chart as the window shows it, scaled to fit the area at the window's proportions.
    const QSize chartSize = printedSize();
    const QRect plot = plotRect();
    // The smaller ratio keeps the window's proportions. Example: area 3000 x 2000 and chart 600 x
    // 440 give min(5.0, 4.55), so 4.55.
    const double scale =
        std::min(double(area.width()) / chartSize.width(), double(area.height()) / chartSize.height());
    // This also returns when an empty chart or area makes the scale zero, infinite-free NaN or
    // negative.
    if (!(scale > 0)) return;
    p.save();
    p.translate(area.topLeft());
    p.scale(scale, scale);
    // The window's font in its own pixels, which the page scale then enlarges like everything else.
    QFont chartFont = font();
    chartFont.setPixelSize(QFontInfo(font()).pixelSize());
    p.setFont(chartFont);
    QPen pen(Qt::black);
    // A cosmetic pen stays one device pixel wide under the scale, so lines do not grow heavy on a
    // high-resolution page.
    pen.setCosmetic(true);
    p.setPen(pen);
    paintPlot(p, plot);
    // The black cosmetic pen is set again for the axes, whatever pen paintPlot left on the
    // painter.
    p.setPen(pen);
    // The y axis fills the strip from x 0 to the plot's left edge, at the plot's height.
    ChartAxisWindow::paintAxis(p, yAxis_->axis, QRect(0, 0, plot.left(), plot.height()), yAxis_->startValue,
                               false, -1, false);
    ChartAxisWindow::paintAxis(p, xAxis_->axis,
                               QRect(plot.left(), plot.bottom() + 1, plot.width(), xAxis_->height()),
                               xAxis_->startValue, true, -1, false);
    // The frame is drawn last, over the edges of the plot and the axes.
    p.drawRect(plot);
    p.restore();
}

void ZchartView::print(QPrinter& printer) {
    QPainter p(&printer);
    if (!p.isActive()) return;
    // The painter's origin is the top-left of the printable area, so only the size of the paint
    // rectangle is used.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    const int top = paintHeader(p, printer, area, headerLines());
    // The chart gets the full width and the height from the header's returned y down to the bottom
    // of the page.
    paintChart(p, QRect(area.left(), top, area.width(), area.bottom() - top));
}

bool ZchartView::printToChosenDevice() {
    return printDocument(*doc_, this, QPageLayout::Landscape, [this](QPrinter& printer) { print(printer); });
}

bool ZchartView::showPrintPreview() {
    previewDocument(*doc_, this, QPageLayout::Landscape, QSize(1000, 800),
                    [this](QPrinter& printer) { print(printer); });
    // The preview reports success whatever happens in it.
    return true;
}
