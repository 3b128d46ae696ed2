#pragma once
// ZlineScanView: the window of a line scan. The upper pane shows one picture
// of the scan (the space-time image "scan2D", the Hough accumulator or the
// correlogram) with the velocity lines drawn over the space-time image; the
// lower pane charts the velocity ("cbv") and the correlation per row. Both
// panes are chart views on the one document this window owns. On the
// space-time image the mouse draws velocity lines: a drag draws a new one, a
// press on an end grabs that line and drags the end, Delete removes the
// grabbed line; each line is labelled with its velocity.

#include "core/linescan/ZlineScanDoc.h"
#include "gui/shell/CommandTarget.h"

#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class ZchartView;
class QMouseEvent;
class QPainter;
class QPrinter;
class QSplitter;
struct ChartViewport;
class CScreenTrace;

class ZlineScanView : public QWidget, public DocumentView, public CommandTarget {
    Q_OBJECT
public:
    explicit ZlineScanView(std::unique_ptr<ZlineScanDoc> doc, QWidget* parent = nullptr);
    ~ZlineScanView() override;

    // A window on the ".zrl" file at `path`; null when it cannot be read (the reason was shown).
    static ZlineScanView* open(const std::string& path);

    ZlineScanDoc& document() { return *doc_; }
    ZchartView* picturePane() const { return picture_; }
    ZchartView* velocityPane() const { return velocity_; }
    // The trace the upper pane shows (LineScanTrace::Scan2D, Hough or Correlogram).
    const std::string& pictureShown() const { return shown_; }
    void showPicture(const char* name);
    // The point of the space-time image (seconds, units along the line) under a
    // position of the picture pane, and back; nullopt off the image.
    std::optional<QPointF> scanPointAt(QPointF panePos) const;
    std::optional<QPointF> panePosOf(QPointF scanPoint) const;
    // The velocity text of a line, in the line's units per second.
    QString velocityText(double velocity) const;

    // Prints both panes on one page: the header, the picture above and the
    // velocity chart below, at the window's proportions.
    void print(QPrinter& printer);
    bool printToChosenDevice();
    bool showPrintPreview();

    QSize sizeHint() const override { return {820, 640}; }
    void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
    bool commandState(int id, bool& enabled, bool& checked) override;
    bool onCommand(int id) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Once, when shown with traces: the picture fills its pane, the velocity chart shows whole.
    void fitPanes();
    // The velocity axis over the accepted velocities, the correlation (0 to 1) over the pane.
    void fitVelocity();
    // The x range of the rows written; nullopt before two rows.
    std::optional<std::pair<double, double>> rowsRange() const;
    // While rows come in, both panes keep the newest row in view.
    void followNewestRow();
    // The colours of the velocity pane's curves, top left.
    void drawLegend(QPainter& p);
    // The pane that has the focus, else the picture.
    ZchartView* activePane() const;
    bool cbvParameters();
    // The charts a recalculation made, each in a window of its own.
    void showMadeCharts();
    // The velocity lines and the line being drawn, over the space-time image.
    void drawLines(QPainter& p, const ChartViewport& v, const CScreenTrace* screen);
    bool linePress(QMouseEvent* event);
    bool lineMove(QMouseEvent* event);
    bool lineRelease(QMouseEvent* event);
    bool deleteGrabbedLine();

    std::unique_ptr<ZlineScanDoc> doc_;
    QSplitter* splitter_;
    ZchartView* picture_;
    ZchartView* velocity_;
    std::string shown_;
    bool fitted_ = false;
    enum class LineDrag { None, Drawing, Moving };
    LineDrag drag_ = LineDrag::None;
    QPointF drawFrom_, drawTo_; // scan points of the line being drawn
    QPointF pressPos_;
};

// Opens a chart document in the window that suits it: a line scan in a
// ZlineScanView, any other chart in a chart window. Returns the window.
QWidget* showDocumentWindow(std::unique_ptr<ZchartDoc> doc);
