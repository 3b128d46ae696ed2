/*
 * Builds the line-scan window: a vertical splitter holding two chart views on the one ZlineScanDoc
 * that the window owns. The upper pane shows a single picture trace with velocity lines drawn over
 * it; the lower pane shows the velocity and correlation traces under a legend. OnUpdate reacts to
 * document hints: once the scan2D trace exists it fits the panes a single time, and while a source
 * feeds rows it scrolls to the newest row. commandState and onCommand handle picture choice,
 * parameters, printing and line deletion here, and hand everything else to the pane with the
 * focus.
 */
#include "gui/linescan/ZlineScanView.h"

#include "core/charts/CScreenTrace.h"
#include "core/charts/ChartCommands.h"
#include "core/charts/TraceSamples.h"
#include "core/linescan/LineScanCommands.h"
#include "core/shell/ShellCommands.h"
#include "gui/charts/ZchartView.h"
#include "gui/linescan/LineScanDialogs.h"
#include "gui/shell/ShownText.h"
#include "gui/shell/WindowHost.h"

#include <QCloseEvent>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The lower pane keeps only these two one-dimensional traces.
bool isVelocityTrace(const ZRTrace& t) {
    return t.name == LineScanTrace::Cbv || t.name == LineScanTrace::Correlation;
}
} // namespace

// Members are built in declaration order, so doc_ exists before the panes that take a reference to
// it, and splitter_ exists before it becomes their parent.
ZlineScanView::ZlineScanView(std::unique_ptr<ZlineScanDoc> doc, QWidget* parent)
    : QWidget(parent), doc_(std::move(doc)), splitter_(new QSplitter(Qt::Vertical, this)),
      picture_(new ZchartView(*doc_, splitter_)), velocity_(new ZchartView(*doc_, splitter_)) {
    setObjectName("ZlineScanView");
    setWindowTitle(shownText(doc_->GetTitle()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    // Extra height is split 3 to 2 between the picture and the velocity pane.
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    picture_->setObjectName("scanPicture");
    velocity_->setObjectName("scanVelocity");
    velocity_->setTraceFilter(isVelocityTrace);
    // The velocity lines (manual, Hough or from the correlation) over the space-time image.
    picture_->setOverlay(
        [this](QPainter& p, const ChartViewport& v, const CScreenTrace* screen) { drawLines(p, v, screen); });
    // The picture pane's mouse and key events reach eventFilter first, which draws and edits the
    // velocity lines.
    picture_->installEventFilter(this);
    velocity_->setOverlay([this](QPainter& p, const ChartViewport&, const CScreenTrace*) { drawLegend(p); });
    // "Show all" covers the rows written, not the empty rest of the ring.
    picture_->setDataRange([this] { return rowsRange(); });
    velocity_->setDataRange([this] { return rowsRange(); });
    // Registered so the document's updates reach OnUpdate.
    doc_->AddView(this);
    // The velocity gives the lower pane its axis; the correlation is drawn with it.
    if (ZRTrace* cbv = doc_->oneDTrace(LineScanTrace::Cbv)) doc_->activeTrace = doc_->traces.indexOf(cbv);
    // scan2D when it exists, else the plain scan; the filter captures the name by value, so every
    // later change of picture needs a new filter, which showPicture installs.
    shown_ = doc_->twoDTrace(LineScanTrace::Scan2D) ? LineScanTrace::Scan2D : LineScanTrace::Scan;
    picture_->setTraceFilter([name = shown_](const ZRTrace& t) { return t.name == name; });
    resize(sizeHint());
}

void ZlineScanView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Fitting reads the panes' plot heights, so it runs once the window is shown.
    fitPanes();
}

void ZlineScanView::fitPanes() {
    // Does nothing until scan2D exists; fitted_ is set first, so the fit happens only once.
    if (fitted_ || !doc_->twoDTrace(LineScanTrace::Scan2D)) return;
    fitted_ = true;
    showPicture(shown_.c_str());
    fitVelocity();
    // A scan with rows shows them; one just set up shows the room its ring has.
    const C2DTrace* scan = doc_->twoDTrace(LineScanTrace::Scan2D);
    for (ZchartView* pane : {picture_, velocity_}) {
        // With fewer than two rows, each pane shows samples 0 to scan->size(), which is the whole
        // ring.
        if (rowsRange())
            pane->showAll();
        else
            pane->showRange(sampleX(*scan, 0), sampleX(*scan, scan->size()));
    }
}

std::optional<std::pair<double, double>> ZlineScanView::rowsRange() const {
    const C2DTrace* scan = doc_->twoDTrace(LineScanTrace::Scan2D);
    const size_t rows = doc_->rowsInOrder().size();
    if (!scan || rows < 2) return std::nullopt;
    // For example, 120 rows give the x range from sample 0 to sample 120.
    return std::make_pair(sampleX(*scan, 0), sampleX(*scan, uint32_t(rows)));
}

void ZlineScanView::followNewestRow() {
    const auto range = rowsRange();
    if (!range) return;
    for (ZchartView* pane : {picture_, velocity_}) {
        const ChartViewport& v = pane->chartViewport();
        // Panes not yet laid out are skipped.
        if (!v.usable()) continue;
        const double right = v.xAt(v.width);
        // The overshoot in x units divided by units per pixel gives pixels: a newest row at 12 s
        // past a right edge of 10 s, at 0.01 s per pixel, scrolls 200 pixels.
        if (range->second > right) pane->scrollPixels((range->second - right) / v.xScale);
    }
}

void ZlineScanView::fitVelocity() {
    ZRTrace* cbv = doc_->oneDTrace(LineScanTrace::Cbv);
    ZRTrace* correlation = doc_->oneDTrace(LineScanTrace::Correlation);
    // At least 50 pixels, so the scales stay finite on a tiny pane.
    const int height = std::max(50, velocity_->plotRect().height());
    if (correlation) {
        // r² from 0 at the bottom to 1 near the top.
        correlation->dispYScale = 1.0 / (height * 0.9);
        correlation->dispYOffset = 0;
    }
    if (cbv) {
        std::vector<double> accepted;
        for (double v : doc_->velocities())
            if (v != -1.0 && std::isfinite(v)) accepted.push_back(userValue(*cbv, v));
        if (!accepted.empty()) {
            // A few wild rows (the first ones, before the high-pass settles) do not set the scale.
            std::sort(accepted.begin(), accepted.end());
            // Each end loses a 50th of the values: 500 values give cut 10, so lo is the 11th and
            // hi the 490th. Under 50 values, cut is 0 and the extremes are used.
            const size_t cut = accepted.size() / 50;
            // The range always includes zero.
            const double lo = std::min(0.0, accepted[cut]),
                         hi = std::max(0.0, accepted[accepted.size() - 1 - cut]);
            // Fails only when both ends are zero; the old scale is kept then.
            if (hi > lo) {
                cbv->dispYScale = (hi - lo) / (height * 0.85);
                // For example, lo = -2, hi = 8 and a height of 200 give a scale of 10/170 ≈ 0.0588
                // and an offset of round(34 + 10) = 44.
                cbv->dispYOffset = int32_t(std::lround(-lo / cbv->dispYScale + height * 0.05));
            }
        }
    }
    doc_->UpdateAllViews(nullptr, ZchartDoc::HintDisplay);
}

void ZlineScanView::drawLegend(QPainter& p) {
    const QFontMetrics fm = p.fontMetrics();
    int x = 6;
    const int y = fm.ascent() + 4;
    for (const char* name : {LineScanTrace::Cbv, LineScanTrace::Correlation}) {
        const ZRTrace* t = doc_->oneDTrace(name);
        if (!t || t->hidden) continue;
        // The colour is packed with red in the low byte, then green, then blue.
        const QColor colour(int(t->colour & 255), int((t->colour >> 8) & 255), int((t->colour >> 16) & 255));
        const QString text = name == std::string(LineScanTrace::Correlation)
                                 ? QString("correlation (r\u00b2, 0 to 1)")
                                 : QString("%1 (%2)").arg(shownText(t->name), shownText(t->yUnits));
        p.setPen(QPen(colour, 2));
        p.drawLine(x, y - fm.ascent() / 2, x + 16, y - fm.ascent() / 2);
        p.setPen(Qt::black);
        p.drawText(x + 20, y, text);
        // The next entry starts 14 pixels after this text.
        x += 20 + fm.horizontalAdvance(text) + 14;
    }
}

ZlineScanView::~ZlineScanView() {
    // Without this, the splitter and panes would be deleted by ~QWidget, which runs after doc_ has
    // been destroyed.
    doc_->RemoveView(this);
    // The panes go before the document they look at.
    delete splitter_;
}

ZlineScanView* ZlineScanView::open(const std::string& path) {
    auto doc = std::make_unique<ZlineScanDoc>();
    // An empty path makes a new document; a failed new or open gives null.
    if (path.empty()) {
        if (!doc->OnNewDocument()) return nullptr;
    } else {
        if (!doc->OnOpenDocument(path)) return nullptr;
        // The path is set only after a successful open.
        doc->SetPathName(path);
    }
    return new ZlineScanView(std::move(doc));
}

QWidget* showDocumentWindow(std::unique_ptr<ZchartDoc> doc) {
    if (auto* scan = dynamic_cast<ZlineScanDoc*>(doc.get())) {
        // Ownership leaves the generic pointer before being wrapped again as a ZlineScanDoc, so
        // the document always has one owner.
        doc.release();
        auto* view = new ZlineScanView(std::unique_ptr<ZlineScanDoc>(scan));
        hostWindow(view, view->windowTitle());
        return view;
    }
    return showChartWindow(std::move(doc));
}

void ZlineScanView::showPicture(const char* name) {
    shown_ = name;
    picture_->setTraceFilter([name = shown_](const ZRTrace& t) { return t.name == name; });
    // The picture fills the pane's height: its rows over the plot.
    if (CScreenTrace* s = picture_->activeScreen(); s && s->trace->vector) {
        ZRTrace& t = *s->trace;
        // The picture's height in y units: for example, a width of 200 with yFactor 0.5 gives 100,
        // and a 250-pixel plot then gives a scale of 0.4.
        const double rows = double(t.vector->width()) * std::fabs(t.yFactor);
        const int height = std::max(50, picture_->plotRect().height());
        if (rows > 0) {
            t.dispYScale = rows / height;
            t.dispYOffset = int32_t(std::lround(-t.yZero / t.dispYScale));
        }
    }
    doc_->UpdateAllViews(nullptr, ZchartDoc::HintDisplay);
    picture_->showAll();
}

void ZlineScanView::OnUpdate(DocumentView*, long hint, void*) {
    setWindowTitle(shownText(doc_->GetTitle()) + (doc_->IsModified() ? "*" : ""));
    // The first traces (a scan set up): the picture fitted to its pane, the velocity chart whole.
    if (hint == ZchartDoc::HintTraces && isVisible()) {
        fitPanes();
        if (doc_->source()) followNewestRow();
    }
}

ZchartView* ZlineScanView::activePane() const {
    return velocity_->hasFocus() ? velocity_ : picture_;
}

bool ZlineScanView::cbvParameters() {
    if (!askCbvParameters(this, *doc_)) return false;
    doc_->saveScanSettings();
    // Settings are saved even with no rows; a recalculation runs only when rows exist.
    if (!doc_->rowsInOrder().empty()) {
        doc_->recalculate();
        fitVelocity();
        showMadeCharts();
    }
    return true;
}

void ZlineScanView::showMadeCharts() {
    // Moving the chart out leaves the document's pointer empty, so a later call does not open it
    // again.
    if (doc_->cbvVsCoefChart) showChartWindow(std::move(doc_->cbvVsCoefChart));
    if (doc_->cbvVsCorrelChart) showChartWindow(std::move(doc_->cbvVsCorrelChart));
}

bool ZlineScanView::commandState(int id, bool& enabled, bool& checked) {
    using namespace LineScanCmd;
    switch (id) {
    case ShowScan:
    case ShowHough:
    case ShowCorrelogram: {
        const char* name = id == ShowScan    ? LineScanTrace::Scan2D
                           : id == ShowHough ? LineScanTrace::Hough
                                             : LineScanTrace::Correlogram;
        enabled = doc_->twoDTrace(name) != nullptr;
        checked = shown_ == name;
        return true;
    }
    case CbvParameters:
        enabled = true;
        checked = false;
        return true;
    case ShellCmd::FilePrint:
    case ShellCmd::FilePrintPreview:
        enabled = true;
        checked = false;
        return true;
    case ChartCmd::DeleteData:
        // Delete takes the grabbed velocity line before the chart's data.
        if (activePane() == picture_ && shown_ == LineScanTrace::Scan2D && doc_->grabbedLine() >= 0) {
            enabled = true;
            checked = false;
            return true;
        }
        return activePane()->commandState(id, enabled, checked);
    default:
        return activePane()->commandState(id, enabled, checked);
    }
}

bool ZlineScanView::onCommand(int id) {
    using namespace LineScanCmd;
    bool enabled = false, checked = false;
    switch (id) {
    case ShowScan:
    case ShowHough:
    case ShowCorrelogram:
        // Refused when the document has no such trace.
        if (!commandState(id, enabled, checked) || !enabled) return false;
        showPicture(id == ShowScan    ? LineScanTrace::Scan2D
                    : id == ShowHough ? LineScanTrace::Hough
                                      : LineScanTrace::Correlogram);
        return true;
    case CbvParameters:
        return cbvParameters();
    case ShellCmd::FilePrint:
        return printToChosenDevice();
    case ShellCmd::FilePrintPreview:
        return showPrintPreview();
    case ChartCmd::DeleteData:
        // When no line is deleted, Delete falls through to the pane's own data deletion.
        if (activePane() == picture_ && deleteGrabbedLine()) return true;
        return activePane()->onCommand(id);
    case Recalculate: {
        // The pane recalculates; only when it does are the axis refitted and the made charts
        // shown.
        const bool done = activePane()->onCommand(id);
        if (done) {
            // New velocities: the axis follows them.
            fitVelocity();
            showMadeCharts();
        }
        return done;
    }
    default:
        return activePane()->onCommand(id);
    }
}

void ZlineScanView::closeEvent(QCloseEvent* event) {
    // quiet skips the question; its default answer is No.
    if (doc_->IsModified() && !doc_->quiet) {
        const auto answer = doc_->prompts().question("Save changes to " + doc_->GetTitle() + "?", true,
                                                     UserPrompts::Answer::No);
        if (answer == UserPrompts::Answer::Cancel ||
            (answer == UserPrompts::Answer::Yes && !doc_->DoSave(false))) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
