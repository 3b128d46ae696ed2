/*
 * A chart window that shows a ZchartDoc's traces against one x viewport, with axis windows below
 * and to the left, a horizontal scroll bar, markers, a selection band and an x cursor. It owns the
 * document only when built from a unique_ptr; either way it registers as a document view and
 * rebuilds its screen traces in OnUpdate. view_ holds the x start, the x per pixel and the plot
 * size. Changes to view_ are followed by updateAxes and, usually, updateScrollBar before a
 * repaint, so the axes and scroll position match the plot. Mouse, wheel, key, axis-mark and menu
 * input end as viewport changes or onCommand calls, while the cursor and selection feed the three
 * status panes.
 */
#include "gui/charts/ZchartView.h"

#include "core/charts/ChartCommands.h"
#include "core/charts/ChartDocuments.h"
#include "core/charts/TraceSamples.h"
#include "core/image/CZRimage.h"
#include "core/linescan/ZlineScanBaseDoc.h"
#include "core/shell/ShellCommands.h"
#include "gui/charts/ChartAxisWindow.h"
#include "gui/shell/ShownText.h"
#include "gui/shell/WindowHost.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {
QColor traceColour(uint32_t colour, bool inverse) {
    const QColor c(int(colour & 255), int((colour >> 8) & 255), int((colour >> 16) & 255));
    // The byte layout matches the dialogs' colour fields; inverse flips each channel so traces
    // stay visible on the black background.
    return inverse ? QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()) : c;
}

QString number(double v) {
    // Fixed, three decimals: 2.5 shows as "2.500".
    return QString::number(v, 'f', 3);
}

// How far (in pixels) a click may miss a marker and still pick it.
constexpr int MarkerReach = 5;
} // namespace

ZchartView::ZchartView(std::unique_ptr<ZchartDoc> doc, QWidget* parent) : ZchartView(*doc, parent) {
    // The delegating constructor has already run, including AddView, before the document moves
    // into owned_. Moving the unique_ptr keeps the same object, so doc_ stays valid.
    owned_ = std::move(doc);
}

ZchartView::ZchartView(ZchartDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(&doc), xAxis_(new ChartAxisWindow(true, this)),
      yAxis_(new ChartAxisWindow(false, this)), scroll_(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName("ZchartView");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(shownText(doc_->GetTitle()));
    const QFontMetrics fm = fontMetrics();
    // Both axes measure their labels with this widget's font, the same font paintAxis draws with
    // here.
    const AxisFont axisFont{fm.averageCharWidth(), QFontInfo(font()).fixedPitch(), fm.height(), fm.leading()};
    xAxis_->axis.setFont(axisFont);
    yAxis_->axis.setFont(axisFont);
    connect(xAxis_, &ChartAxisWindow::markClicked, this, [this](char m) { onAxisMark(true, m); });
    connect(yAxis_, &ChartAxisWindow::markClicked, this, [this](char m) { onAxisMark(false, m); });
    // The scroll value counts pixels from the data's start: a value of 200 at 0.5 x per pixel puts
    // xLeft 100 past the start. settingScroll_ stops updateScrollBar's own setValue from coming
    // back here.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (settingScroll_) return;
        const auto range = dataRange();
        if (!range) return;
        view_.xLeft = range->first + value * view_.xScale;
        updateAxes();
        update();
    });
    doc_->AddView(this);
    rebuildScreenTraces();
    resize(sizeHint());
}

ZchartView::~ZchartView() {
    // owned_ is destroyed after this body, so doc_ is still valid here.
    doc_->RemoveView(this);
}

ZchartView* ZchartView::open(const std::string& path) {
    // The suffix chooses the document type; any other suffix opens a review document.
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    std::unique_ptr<ZchartDoc> doc;
    if (suffix == "zrxy")
        doc = std::make_unique<xychartdoc>();
    else if (suffix == "zrl")
        doc = std::make_unique<ZlineScanBaseDoc>();
    else
        doc = std::make_unique<CReviewDoc>();
    if (path.empty()) {
        // An empty path makes a new, untitled chart instead of opening a file.
        if (!doc->OnNewDocument()) return nullptr;
        doc->SetTitle("Chart");
    } else {
        if (!doc->OnOpenDocument(path)) return nullptr;
        doc->SetPathName(path);
    }
    // On a failed new or open, null is returned and the document is discarded.
    return new ZchartView(std::move(doc));
}

ZchartView* showChartWindow(std::unique_ptr<ZchartDoc> doc) {
    auto* view = new ZchartView(std::move(doc));
    hostWindow(view, view->windowTitle());
    return view;
}

QSize ZchartView::sizeHint() const {
    return {820, 480};
}

// ---- geometry ---------------------------------------------------------------

int ZchartView::xAxisHeight() const {
    // The axis's two lines (labels and caption) below the tick marks.
    return std::max(xAxis_->axis.thickness(), xAxis_->axis.majorTickLength + 2 * fontMetrics().height() + 4);
}

QRect ZchartView::plotRect() const {
    // The extra font height leaves room for the rotated caption at the far left.
    const int yWidth = yAxis_->axis.thickness() + fontMetrics().height();
    const int xHeight = xAxisHeight();
    const int scrollHeight = scroll_->sizeHint().height();
    // Each side is at least one pixel, so layoutAxes can divide by the width.
    return {yWidth, 0, std::max(1, width() - yWidth), std::max(1, height() - xHeight - scrollHeight)};
}

void ZchartView::layoutAxes() {
    const QRect plot = plotRect();
    const int scrollHeight = scroll_->sizeHint().height();
    yAxis_->setGeometry(0, 0, plot.left(), plot.height());
    xAxis_->setGeometry(plot.left(), plot.bottom() + 1, plot.width(), xAxisHeight());
    scroll_->setGeometry(plot.left(), height() - scrollHeight, plot.width(), scrollHeight);
    // Resizing keeps the x range shown: the x per pixel follows the width.
    if (view_.width > 0 && plot.width() != view_.width) view_.xScale *= double(view_.width) / plot.width();
    view_.width = plot.width();
    view_.height = plot.height();
}

void ZchartView::resizeEvent(QResizeEvent*) {
    layoutAxes();
    // The first resize is the first time the plot has a real size, so the data is fitted then, and
    // only once.
    if (!fitted_) {
        fitted_ = true;
        showAll();
    }
    updateAxes();
    updateScrollBar();
}

std::optional<std::pair<double, double>> ZchartView::dataRange() const {
    if (rangeSource_)
        if (auto range = rangeSource_()) return range;
    std::optional<std::pair<double, double>> range;
    for (const auto& t : doc_->traces.traces) {
        if (t->size() == 0 || (shows_ && !shows_(*t))) continue;
        // A trace spans from its first sample to one step past its last; a negative step gives a
        // reversed pair, which min and max put in order.
        const double a = sampleX(*t, 0), b = sampleX(*t, t->size() - 1) + t->xStep;
        const double lo = std::min(a, b), hi = std::max(a, b);
        if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
        if (!range)
            range = std::make_pair(lo, hi);
        else
            range = std::make_pair(std::min(range->first, lo), std::max(range->second, hi));
    }
    return range;
}

void ZchartView::showAll() {
    const auto range = dataRange();
    // If there is no range or the fit fails, the view falls back to the left edge at 0.
    if (!range || !view_.fit(range->first, range->second)) {
        // Nothing to show yet: the x per pixel the first trace was made to be shown at.
        view_.xLeft = 0;
        if (const CScreenTrace* s = activeScreen()) view_.xScale = s->xScale;
    }
    updateAxes();
    updateScrollBar();
    update();
}

void ZchartView::fitValues(ZRTrace& trace) {
    const SampleRange all = wholeRange(trace);
    // Only traces with one value per sample are fitted; an empty trace is left as it is.
    if (all.empty() || !trace.vector || trace.vector->width() != 1) return;
    double lo = 0, hi = 0; // the axis starts at 0 unless the values go below it
    for (uint32_t k = all.first; k < all.last; ++k) {
        const double v = userValue(trace, rawSample(trace, k));
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    const int height = std::max(50, plotRect().height());
    // If all values are equal, including all zero, the scales are left alone.
    if (!(hi > lo)) return;
    // A tenth of the plot spare above the highest value.
    trace.dispYScale = (hi - lo) / (height * 0.9);
    // Values from -20 to 160 on a 250-pixel plot give 180 / 225 = 0.8 per pixel and an offset of
    // lround(25) = 25 pixels, which lifts the lowest value onto the bottom edge.
    trace.dispYOffset = int32_t(std::lround(-lo / trace.dispYScale));
    rebuildScreenTraces();
    updateAxes();
    update();
}

void ZchartView::showRange(double x0, double x1) {
    // The two ends may come in either order.
    if (!view_.fit(std::min(x0, x1), std::max(x0, x1))) return;
    updateAxes();
    updateScrollBar();
    update();
}

void ZchartView::zoomX(double factor) {
    // The anchor is the cursor's pixel if there is a cursor, otherwise the middle, and it is
    // clamped into the plot.
    const double anchor = cursorX_ ? view_.pixelOfX(*cursorX_) : view_.width / 2.0;
    if (!view_.zoom(factor, std::clamp(anchor, 0.0, double(view_.width)))) return;
    updateAxes();
    updateScrollBar();
    update();
}

void ZchartView::scrollPixels(double pixels) {
    view_.scroll(pixels);
    updateAxes();
    updateScrollBar();
    update();
}

void ZchartView::updateScrollBar() {
    settingScroll_ = true;
    const auto range = dataRange();
    if (!range || !view_.usable() || view_.xScale <= 0) {
        scroll_->setRange(0, 0);
    } else {
        auto pixels = [this](double dx) { return int(std::clamp(dx / view_.xScale, -1e9, 1e9)); };
        const int value = pixels(view_.xLeft - range->first);
        // The range always includes 0 and the current value, so a view scrolled before the data or
        // past its end keeps its place. Data from 0 to 1000 at 1 per pixel with width 400 gives 0
        // to 600; with xLeft at -50 it gives -50 to 600.
        const int last = std::max(pixels(range->second - range->first) - view_.width, value);
        scroll_->setRange(std::min(0, value), std::max(0, last));
        scroll_->setPageStep(std::max(1, view_.width));
        scroll_->setSingleStep(std::max(1, view_.width / 20));
        scroll_->setValue(value);
    }
    settingScroll_ = false;
}

void ZchartView::updateAxes() {
    CAxis& x = xAxis_->axis;
    CAxis& y = yAxis_->axis;
    const CScreenTrace* shown = activeScreen();
    const ZRTrace* t = shown ? shown->trace : nullptr;
    // The x axis has no title and takes the trace's units; the y axis is titled with the trace's
    // name.
    x.title.clear();
    x.units = t ? t->xUnits : std::string();
    y.title = t ? t->name : std::string();
    y.units = t ? t->yUnits : std::string();
    // An unusable viewport keeps the axis's previous scale.
    if (view_.usable()) x.setScale(view_.xScale);
    xAxis_->startValue = view_.xLeft;
    if (const CScreenTrace* s = activeScreen()) {
        y.setScale(s->yScale);
        // The y axis starts at the active trace's bottom value and uses its y scale.
        yAxis_->startValue = s->bottomValue();
    }
    xAxis_->cursorPixel = cursorX_ ? int(std::lround(view_.pixelOfX(*cursorX_))) : -1;
    xAxis_->update();
    yAxis_->update();
}

// ---- document ---------------------------------------------------------------

void ZchartView::rebuildScreenTraces() {
    screens_.clear();
    // screens_ keeps one slot for every document trace, null where the filter hides it, so a trace
    // index is also a screen index.
    for (const auto& t : doc_->traces.traces)
        screens_.push_back(!shows_ || shows_(*t) ? makeScreenTrace(*t) : nullptr);
}

void ZchartView::setTraceFilter(std::function<bool(const ZRTrace&)> shows) {
    shows_ = std::move(shows);
    rebuildScreenTraces();
    showAll();
}

CScreenTrace* ZchartView::activeScreen() const {
    // The document's active trace is used if it is shown; otherwise the first shown trace.
    const int i = doc_->activeTrace;
    if (i >= 0 && size_t(i) < screens_.size() && screens_[size_t(i)]) return screens_[size_t(i)].get();
    for (const auto& s : screens_)
        if (s) return s.get();
    return nullptr;
}

void ZchartView::claimActive() {
    const CScreenTrace* s = activeScreen();
    if (!s) return;
    const int i = doc_->traces.indexOf(s->trace);
    // Writes the fallback back to the document, so the document's active trace matches this view.
    if (i >= 0 && i != doc_->activeTrace) doc_->activeTrace = i;
}

void ZchartView::OnUpdate(DocumentView*, long hint, void*) {
    // Read before the rebuild, so the refit below happens only for a chart that had nothing shown.
    const bool hadSamples = activeScreen() != nullptr;
    rebuildScreenTraces();
    // The first traces of an empty chart are shown whole.
    if (hint == ZchartDoc::HintTraces && !hadSamples && activeScreen()) showAll();
    setWindowTitle(shownText(doc_->GetTitle()));
    updateAxes();
    updateScrollBar();
    updateStatus();
    update();
}

// ---- painting ---------------------------------------------------------------

void ZchartView::paintPlot(QPainter& p, QRect area) {
    p.save();
    p.setClipRect(area);
    p.translate(area.topLeft());
    // The viewport is copied and sized to the target area, so painting elsewhere, such as on a
    // printed page, keeps xLeft and xScale without changing view_.
    ChartViewport v = view_;
    v.width = area.width();
    v.height = area.height();
    const bool inverse = doc_->inverseColours;
    const QColor background = inverse ? Qt::black : Qt::white;
    const QColor ink = inverse ? Qt::white : Qt::black;
    p.fillRect(0, 0, v.width, v.height, background);
    if (!v.usable()) {
        p.restore();
        return;
    }

    if (doc_->selection) {
        // The selection band spans its two ends, whatever their order.
        const double a = v.pixelOfX(doc_->selection->first), b = v.pixelOfX(doc_->selection->second);
        p.fillRect(QRectF(std::min(a, b), 0, std::fabs(b - a), v.height),
                   inverse ? QColor(60, 60, 110) : QColor(205, 220, 250));
    }

    // Pictures first, so that curves and markers show over them.
    for (const auto& s : screens_) {
        auto* picture = dynamic_cast<C2DScreenTrace*>(s.get());
        if (!picture || picture->hidden()) continue;
        C2DScreenTrace::Picture pic = picture->picture(v);
        if (!pic.image) continue;
        const CZRimage& img = *pic.image;
        const QImage image(img.data, img.width, img.height, img.stride, QImage::Format_Grayscale8);
        const QRectF target(QPointF(pic.left, pic.top), QPointF(pic.right, pic.bottom));
        p.drawImage(target.normalized(), inverse ? image.copy() : image);
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QPointF> points;
    for (const auto& screen : screens_) {
        if (!screen) continue;
        CScreenTrace& s = *screen;
        if (s.hidden() || dynamic_cast<C2DScreenTrace*>(&s)) continue;
        const std::vector<ChartPoint> outline = s.outline(v);
        if (outline.empty()) continue;
        points.resize(outline.size());
        for (size_t k = 0; k < outline.size(); ++k)
            points[k] = QPointF(std::clamp(outline[k].x, -1e6, 1e6), std::clamp(outline[k].y, -1e6, 1e6));
        // One-pixel lines: a wider pen costs ten times as much on a dense trace.
        QPen pen(traceColour(s.trace->colour, inverse), 1);
        // On screen the pen stays one device pixel wide whatever the transform; on a printer its
        // width follows the transform.
        pen.setCosmetic(p.device()->devType() != QInternal::Printer);
        p.setPen(pen);
        p.drawPolyline(points.data(), int(points.size()));
        // Points are marked only where each sample has its own pixels.
        if (s.trace->showPoints && std::fabs(v.xScale / s.trace->xStep) <= 1.0) {
            // A point size below 1 is drawn as 1.
            const double half = std::max(1, s.trace->pointSize) / 2.0;
            for (const QPointF& pt : points)
                p.drawRect(QRectF(pt.x() - half, pt.y() - half, 2 * half, 2 * half));
        }
    }

    // Markers: a pole from the top with the marker's text beside it.
    QPen markerPen(inverse ? QColor(120, 230, 120) : QColor(0, 120, 0));
    markerPen.setStyle(Qt::DashLine);
    const QFontMetrics fm = p.fontMetrics();
    for (const auto& m : doc_->markers.markers) {
        const double x = v.pixelOfX(m->position);
        // Markers more than a pixel outside the plot are skipped.
        if (x < -1 || x > v.width + 1) continue;
        p.setPen(markerPen);
        p.drawLine(QPointF(x, 0), QPointF(x, v.height));
        // The marker's text is shown, or its label when the text is empty.
        const QString text = shownText(m->text.empty() ? m->label : m->text);
        if (!text.isEmpty()) {
            p.setPen(markerPen.color());
            p.drawText(QPointF(x + 3, fm.ascent() + 2), text);
        }
    }

    // The overlay draws after traces and markers and before the cursor, so the cursor inverts it
    // too.
    if (overlay_) overlay_(p, v, activeScreen());

    // The XOR cursor is left off printed pages.
    if (cursorX_ && p.device()->devType() != QInternal::Printer) {
        // Adding half a pixel puts the line on a pixel centre, so it covers exactly one column.
        const double x = std::round(v.pixelOfX(*cursorX_)) + 0.5;
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QColor(Qt::white));
        p.drawLine(QPointF(x, 0), QPointF(x, v.height));
    }
    p.setPen(ink);
    p.restore();
}

void ZchartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The corner under the y axis, beside the x axis and the scroll bar.
    const QRect plot = plotRect();
    // This is the only part of the widget that neither the plot nor the child windows cover.
    p.fillRect(QRect(0, plot.bottom() + 1, plot.left(), height() - plot.bottom() - 1), palette().window());
    paintPlot(p, plot);
}

// ---- status -----------------------------------------------------------------

void ZchartView::setStatus(int pane, const QString& text) {
    // Text is kept for every pane but shown only when this window is active or focused;
    // focusInEvent shows it again later.
    status_[size_t(pane)] = text;
    if (isActiveWindow() || hasFocus()) showStatusPane(pane, text);
}

void ZchartView::updateStatus() {
    const ZRTrace* t = activeScreen() ? activeScreen()->trace : nullptr;
    if (cursorX_) {
        setStatus(0, QString("x = %1 %2").arg(number(*cursorX_), shownText(t ? t->xUnits : std::string())));
        std::optional<double> y;
        // A y value is shown only for traces with one value per sample.
        if (CScreenTrace* s = activeScreen(); s && t->vector && t->vector->width() == 1)
            y = s->valueAtX(*cursorX_);
        // An XY chart formats its cursor value itself.
        if (dynamic_cast<xychartdoc*>(doc_))
            setStatus(1, y ? QString::fromStdString(xychartdoc::cursorText(*y)) : QString());
        else
            setStatus(1, y ? QString("%1 = %2 %3").arg(shownText(t->name), number(*y), shownText(t->yUnits))
                           : QString());
    } else {
        setStatus(0, {});
        setStatus(1, {});
    }
    // A selection takes the third pane; otherwise it shows the active trace's name and sample
    // count.
    if (doc_->selection)
        setStatus(2, QString("selected %1 to %2")
                         .arg(number(doc_->selection->first), number(doc_->selection->second)));
    else
        setStatus(2, t ? QString("%1 (%2)").arg(shownText(t->name), QString::fromStdString(samplesText(*t)))
                       : QString());
}

void ZchartView::setCursorX(std::optional<double> x) {
    cursorX_ = x;
    // Only the x axis needs repainting here, so its cursor pixel is set directly instead of
    // through updateAxes.
    xAxis_->cursorPixel = x ? int(std::lround(view_.pixelOfX(*x))) : -1;
    xAxis_->update();
    updateStatus();
    update();
}

// ---- mouse and keys ---------------------------------------------------------

double ZchartView::xOfPixel(int viewX) const {
    // Converts a widget x into a plot pixel, then into an x value.
    return view_.xAt(viewX - plotRect().left());
}

void ZchartView::mousePressEvent(QMouseEvent* event) {
    // Any button press makes this view's trace the document's active one.
    claimActive();
    if (event->button() != Qt::LeftButton || !plotRect().contains(event->position().toPoint())) return;
    // A drag starts only with the left button inside the plot.
    dragStart_ = xOfPixel(event->position().toPoint().x());
}

void ZchartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const double x = xOfPixel(at.x());
    if (dragStart_ && (event->buttons() & Qt::LeftButton)) {
        // A move of 3 pixels or more from the start turns the drag into a selection, and the
        // document's views are told.
        if (std::fabs(view_.pixelOfX(x) - view_.pixelOfX(*dragStart_)) >= 3) {
            doc_->selection = std::make_pair(std::min(*dragStart_, x), std::max(*dragStart_, x));
            doc_->UpdateAllViews(this, ZchartDoc::HintDisplay);
        }
    }
    // Inside the plot the cursor follows the mouse; outside it clears.
    setCursorX(plotRect().contains(at) ? std::optional<double>(x) : std::nullopt);
}

void ZchartView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragStart_) return;
    const double x = xOfPixel(event->position().toPoint().x());
    // Under 3 pixels counts as a click, the same threshold that starts a selection.
    if (std::fabs(view_.pixelOfX(x) - view_.pixelOfX(*dragStart_)) < 3) {
        // A click: the cursor moves there and the selection goes.
        if (doc_->selection) {
            doc_->selection.reset();
            doc_->UpdateAllViews(this, ZchartDoc::HintDisplay);
        }
        setCursorX(x);
    }
    dragStart_.reset();
    updateStatus();
    update();
}

void ZchartView::mouseDoubleClickEvent(QMouseEvent* event) {
    const double x = xOfPixel(event->position().toPoint().x());
    // The 5-pixel reach is converted to x units: at 0.2 x per pixel that is 1.0 on either side.
    if (doc_->markers.nearest(x, MarkerReach * std::fabs(view_.xScale)) >= 0) {
        setCursorX(x);
        onCommand(ChartCmd::EditMarker);
    }
}

void ZchartView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units, so finer wheels give fractions of a notch.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    if (event->modifiers() & Qt::ShiftModifier) {
        // With Shift, each notch scrolls a tenth of the plot width; rolling forward scrolls left.
        scrollPixels(-notches * view_.width / 10.0);
    } else {
        const double pixel = event->position().x() - plotRect().left();
        // Each notch zooms by a factor of 1.25, anchored at the mouse pixel clamped into the plot.
        if (view_.zoom(std::pow(1.25, notches), std::clamp(pixel, 0.0, double(view_.width)))) {
            updateAxes();
            updateScrollBar();
            update();
        }
    }
    event->accept();
}

namespace {
// Keys the chart answers itself even where the frame has a shortcut for them.
bool chartKey(const QKeyEvent* e) {
    // Ctrl+Y is claimed only with Ctrl alone.
    if (e->key() == Qt::Key_Y && e->modifiers() == Qt::ControlModifier) return true;
    // Every other key is claimed only without Ctrl or Alt.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (e->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Space:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Home:
    case Qt::Key_Tab:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}
} // namespace

bool ZchartView::event(QEvent* event) {
    // Accepting the override keeps a window shortcut from taking the key, so it arrives in
    // keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride && chartKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    // Tab moves between traces, not out of the window.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // Tab is handled before QWidget::event can use it to move focus.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void ZchartView::keyPressEvent(QKeyEvent* event) {
    using namespace ChartCmd;
    if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) {
        onCommand(ClearTraces);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        onCommand(DeleteData);
        break;
    case Qt::Key_Space:
        onCommand(InsertMarker);
        break;
    case Qt::Key_Plus:
        onCommand(ZoomInX);
        break;
    case Qt::Key_Minus:
        onCommand(ZoomOutX);
        break;
    case Qt::Key_Home:
        onCommand(ZoomAll);
        break;
    case Qt::Key_Tab:
        onCommand(NextTrace);
        break;
    case Qt::Key_Left:
        // Arrow keys scroll by a tenth of the plot width.
        scrollPixels(-view_.width / 10.0);
        break;
    case Qt::Key_Right:
        scrollPixels(view_.width / 10.0);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ZchartView::leaveEvent(QEvent*) {
    // During a drag, leaving the window keeps the cursor.
    if (!dragStart_) setCursorX(std::nullopt);
}

void ZchartView::onAxisMark(bool xAxis, char mark) {
    if (xAxis) {
        // The x marks zoom by 2 or 0.5, anchored like any other zoomX call.
        zoomX(mark == '+' ? 2.0 : 0.5);
        return;
    }
    // The y axis's plus shows the active trace taller: half the units per pixel.
    doc_->changeFullScale(mark == '+' ? 0.5 : 2.0);
}

void ZchartView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    for (int id : chartMenu()) {
        // An id of 0 is a separator.
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        const CommandInfo* info = findCommand(id);
        if (!info) continue;
        bool enabled = false, checked = false;
        // Enabled and checked states are read at the moment the menu opens.
        commandState(id, enabled, checked);
        QAction* a = menu.addAction(QString::fromUtf8(info->text));
        a->setEnabled(enabled);
        a->setCheckable(info->checkable);
        a->setChecked(checked);
        connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
    }
    menu.exec(event->globalPos());
}

void ZchartView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    claimActive();
    // Shows the panes stored in status_ again, since another view may have replaced them.
    for (int pane = 0; pane < 3; ++pane) showStatusPane(pane, status_[size_t(pane)]);
}

bool ZchartView::maySave() {
    // A pane leaves the question to the window that owns the document.
    if (!owned_ || !doc_->IsModified() || doc_->quiet) return true;
    auto answer =
        doc_->prompts().question("Save changes to " + doc_->GetTitle() + "?", true, UserPrompts::Answer::No);
    if (answer == UserPrompts::Answer::Cancel) return false;
    // A failed save keeps the window open.
    if (answer == UserPrompts::Answer::Yes) return doc_->DoSave(false);
    return true;
}

void ZchartView::closeEvent(QCloseEvent* event) {
    if (!maySave()) {
        event->ignore();
        return;
    }
    event->accept();
}
