#pragma once
// ZchartView: the window of a chart document (chart review, grey-level
// profile, XY chart, line scan). It draws every trace through its screen trace
// (one min/max pair per pixel column, so a million samples draw as fast as a
// thousand), two-dimensional traces as pictures, the markers, the selected x
// range and the cursor line, with the x and y axis windows beside the plot.
// The mouse selects a range and moves the cursor; the wheel zooms and
// scrolls; the status panes show the cursor's x and the active trace's y.
//
// Ownership: the view owns its document.

#include "core/charts/CAxis.h"
#include "core/charts/CScreenTrace.h"
#include "core/charts/ZchartDoc.h"
#include "gui/shell/CommandTarget.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ChartAxisWindow;
class QPrinter;
class QScrollBar;

class ZchartView : public QWidget, public DocumentView, public CommandTarget {
    Q_OBJECT
public:
    explicit ZchartView(std::unique_ptr<ZchartDoc> doc, QWidget* parent = nullptr);
    // A pane on a document another window owns (the panes of a line scan).
    explicit ZchartView(ZchartDoc& doc, QWidget* parent = nullptr);
    ~ZchartView() override;

    // Which traces this view draws (all when unset); the view works on the
    // first of them when the document's active trace is not one.
    void setTraceFilter(std::function<bool(const ZRTrace&)> shows);
    // Drawn over the traces, in plot pixels (the line scan's velocity lines).
    using Overlay = std::function<void(QPainter&, const ChartViewport&, const CScreenTrace*)>;
    void setOverlay(Overlay overlay) { overlay_ = std::move(overlay); }
    // The trace the axes and the status show: the active one, or the first shown.
    CScreenTrace* activeScreen() const;

    // A window on the chart file at `path` (".zr1", ".zrxy", ".zrl"), or on a
    // new empty chart when `path` is empty; null when it cannot be read (the
    // reason was shown).
    static ZchartView* open(const std::string& path);

    ZchartDoc& document() { return *doc_; }
    const ChartViewport& chartViewport() const { return view_; }
    // The x range shown, and the cursor's x (nullopt while the mouse is away).
    void showRange(double x0, double x1);
    void zoomX(double factor);
    void scrollPixels(double pixels);
    // Every sample of every trace across the plot.
    void showAll();
    // Gives the trace the y scale and offset that show all its values in the plot.
    void fitValues(ZRTrace& trace);
    std::optional<double> cursorX() const { return cursorX_; }
    void setCursorX(std::optional<double> x);
    // The x range of all traces; nullopt without samples.
    std::optional<std::pair<double, double>> dataRange() const;
    // Where the data lies when not every sample holds some (a line scan's ring
    // before it is full): "show all" and the scroll bar cover that range.
    using RangeSource = std::function<std::optional<std::pair<double, double>>()>;
    void setDataRange(RangeSource source) { rangeSource_ = std::move(source); }

    // The plot's rectangle in the view, and the axis windows.
    QRect plotRect() const;
    ChartAxisWindow* xAxisWindow() const { return xAxis_; }
    ChartAxisWindow* yAxisWindow() const { return yAxis_; }
    // The texts of the status panes as last shown.
    QString statusText(int pane) const { return status_[size_t(pane)]; }

    // Paints the plot (traces, markers, selection, cursor) into `area`.
    void paintPlot(QPainter& p, QRect area);
    // Prints the page: the subject header, then the chart with its axes.
    void print(QPrinter& printer);
    // The page's parts: the header lines at the top of `area` (returns the y
    // where the rest of the page starts), and the chart with its axes scaled
    // into `area` at the proportions of printedSize().
    static int paintHeader(QPainter& p, QPaintDevice& device, QRect area, const QStringList& lines);
    void paintChart(QPainter& p, QRect area);
    QSize printedSize();
    bool printToChosenDevice();
    bool showPrintPreview();
    QStringList headerLines() const;

    QSize sizeHint() const override;
    void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
    bool commandState(int id, bool& enabled, bool& checked) override;
    bool onCommand(int id) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class ZchartViewCommands;
    void rebuildScreenTraces();
    void layoutAxes();
    int xAxisHeight() const;
    void updateAxes();
    void updateScrollBar();
    void updateStatus();
    void setStatus(int pane, const QString& text);
    // Makes this view's trace the document's active one (a click, the focus).
    void claimActive();
    double xOfPixel(int viewX) const;
    // The axis windows' '+' and '-': zoom x, or the active trace's full scale.
    void onAxisMark(bool xAxis, char mark);
    bool maySave();

    std::unique_ptr<ZchartDoc> owned_;
    ZchartDoc* doc_;
    std::function<bool(const ZRTrace&)> shows_;
    Overlay overlay_;
    RangeSource rangeSource_;
    // One per trace of the document; null for a trace this view does not draw.
    std::vector<std::unique_ptr<CScreenTrace>> screens_;
    ChartViewport view_;
    ChartAxisWindow* xAxis_;
    ChartAxisWindow* yAxis_;
    QScrollBar* scroll_;
    std::optional<double> cursorX_;
    std::optional<double> dragStart_;
    bool fitted_ = false;
    bool settingScroll_ = false;
    std::array<QString, 9> status_;
};

// Opens the document in a chart window hosted by the main frame; returns the view.
ZchartView* showChartWindow(std::unique_ptr<ZchartDoc> doc);
