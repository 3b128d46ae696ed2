// Printing an image: the header lines, then the image with its overlays
// fitted to the rest of the page.
#include "core/analysis/view/ZoomedDrawContext.h"
#include "core/settings/SettingsStore.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/shell/PrintTarget.h"
#include "gui/shell/QPainterDrawContext.h"
#include "gui/shell/ShownText.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <ctime>

namespace {
// Formats a time as local date and time in the %c form, using the re-entrant localtime_r.
std::string timeText(std::time_t t) {
    char text[128];
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(text, sizeof text, "%c", &local);
    return text;
}

// The pattern must take two doubles and then one string, in that order; the result is cut to 255
// characters.
QString format(const char* pattern, double a, double b, const std::string& units) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, units.c_str());
    return shownText(text);
}

// The page's scale for the image: device pixels per image pixel, set by print().
double printScale = 1.0;
// The printer's dots per inch, 0 until the first print; headerLines leaves out the print-scale
// line while it is 0.
int printDpi = 0;
} // namespace

QStringList ZBasicView::headerLines() const {
    const ZBasicDoc& doc = *doc_;
    QStringList lines;
    lines << "L u m i v e x";
    std::vector<std::string> subject = doc.reportSubjectLines();
    // Without subject lines, the header tells whether no database is set or only the subject is
    // missing.
    if (subject.empty()) lines << (doc.state().databasePath.empty() ? "NO DATABASE" : "NO SUBJECT");
    for (const std::string& s : subject) lines << QString::fromStdString(s);
    lines << "Filename : " + QString::fromStdString(doc.GetPathName());
    lines << "Image : " + shownText(doc.imageFileName);
    if (doc.captureTime) lines << QString::fromStdString("Captured : " + timeText(doc.captureTime));
    if (std::string by = doc.capturedByLine(); !by.empty()) lines << shownText(by);
    if (doc.calibrated) {
        lines << format("magnification : x, %7.2f  y, %7.2f %s / pixel", doc.xScale, doc.yScale,
                        doc.userUnits);
        // Units per centimetre of paper: dpi / 2.54 device pixels make a centimetre and each image
        // pixel spans printScale of them, e.g. 600 dpi, scale 2, xScale 0.5 gives 600*0.5/(2*2.54)
        // ≈ 59.06.
        if (printDpi > 0 && printScale > 0)
            lines << format("Print scale : x, %7.2f  y, %7.2f %s / cm",
                            printDpi * doc.xScale / (printScale * 2.54),
                            printDpi * doc.yScale / (printScale * 2.54), doc.userUnits);
    }
    lines << QString::fromStdString("Printed : " + timeText(std::time(nullptr)));
    lines << "Result: " + shownText(doc.resultText);
    return lines;
}

QStringList ZBasicView::headerSecondColumn() const {
    QStringList lines;
    lines << "Notes";
    QString history = shownText(doc_->history);
    history.replace("\r\n", "\n");
    for (const QString& line : history.split('\n', Qt::SkipEmptyParts)) lines << line;
    return lines;
}

void ZBasicView::print(QPrinter& printer) {
    QPainter p(&printer);
    if (!p.isActive()) return;
    // The paintable rectangle in device pixels; area moves it to the origin, where the painter
    // already starts.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    QImage image = displayImage();

    // The scale first: the print-scale line depends on it.
    QFont headerFont(QString::fromStdString(settings().getString("settings", "headerfont", "Arial")));
    // The setting is in tenths of a point, at least 1: the default 80 gives 8 pt.
    headerFont.setPointSizeF(std::max(1, settings().getInt("settings", "headerptsz", 80)) / 10.0);
    QFontMetrics fm(headerFont, &printer);
    const int lineHeight = fm.lineSpacing();
    const int headerLinesMax = 12;
    // Room for twelve header lines plus one, e.g. a line spacing of 50 device pixels reserves 650.
    const int headerHeight = lineHeight * (headerLinesMax + 1);
    const QRect imageArea(area.left(), area.top() + headerHeight, area.width(), area.height() - headerHeight);
    printDpi = printer.resolution();
    // The largest scale that fits both ways, e.g. a 1000x800 image in a 4000x4000 area takes
    // min(4, 5) = 4.
    printScale = image.isNull() ? 1.0
                                : std::min(double(imageArea.width()) / image.width(),
                                           double(imageArea.height()) / image.height());

    p.setFont(headerFont);
    p.setPen(Qt::black);
    // The notes column starts at three fifths of the page width.
    const int secondColumn = area.left() + area.width() * 3 / 5;
    int y = area.top() + fm.ascent();
    QStringList left = headerLines();
    for (int i = 0; i < left.size(); ++i) {
        if (i == 0) {
            QFont banner = headerFont;
            banner.setBold(true);
            banner.setPointSizeF(headerFont.pointSizeF() * 1.4);
            p.setFont(banner);
            p.drawText(area.left(), y, left[i]);
            p.setFont(headerFont);
        } else {
            // A long path loses its middle, so that the folder's start and the file name both show.
            const int width = secondColumn - area.left() - lineHeight;
            p.drawText(QRect(area.left(), y - fm.ascent(), width, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                       fm.elidedText(left[i], Qt::ElideMiddle, width));
        }
        y += lineHeight;
    }
    // The notes start one line below the banner and stop before the separator line.
    int y2 = area.top() + fm.ascent() + lineHeight;
    for (const QString& line : headerSecondColumn()) {
        if (y2 > area.top() + headerHeight - lineHeight) break;
        p.drawText(QRect(secondColumn, y2 - fm.ascent(), area.right() - secondColumn, lineHeight),
                   Qt::AlignLeft | Qt::AlignTop, line);
        y2 += lineHeight;
    }
    // The separator lies half a line above the image area.
    p.drawLine(area.left(), area.top() + headerHeight - lineHeight / 2, area.right(),
               area.top() + headerHeight - lineHeight / 2);
    if (image.isNull()) return;

    const int w = int(std::floor(image.width() * printScale)),
              h = int(std::floor(image.height() * printScale));
    // The image is centred across the page and set against the top of its area.
    const QRect target(imageArea.left() + (imageArea.width() - w) / 2, imageArea.top(), w, h);
    p.drawImage(target, image);
    QFont overlay(QString::fromStdString(settings().getString("settings", "overlayfont", "Arial")));
    overlay.setPointSizeF(std::max(1, settings().getInt("settings", "overlayptsz", 100)) / 10.0);
    p.setFont(overlay);
    // Overlays are clipped to the image so that none spills into the header or margins.
    p.setClipRect(target);
    QPainterDrawContext device(p);
    // A zoom of thousandths is close enough for the overlays to land on their pixels.
    ViewZoom zoom{int32_t(std::lround(printScale * 1000)), 1000};
    ZoomedDrawContext dc(device, zoom, -target.left(), -target.top(),
                         std::max(1, printer.resolution() / 150));
    drawOverlays(dc, true);
}

bool ZBasicView::printToChosenDevice() {
    return printDocument(*doc_, this, QPageLayout::Portrait, [this](QPrinter& printer) { print(printer); });
}

bool ZBasicView::showPrintPreview() {
    // True whatever the user does in the preview.
    previewDocument(*doc_, this, QPageLayout::Portrait, QSize(900, 1000),
                    [this](QPrinter& printer) { print(printer); });
    return true;
}
