#pragma once
// ZBasicView: the window of an image document. It shows the image through its
// palette at the zoom of the zoom ladder, scrolls, draws the overlays (grid,
// ROI, crosshair, origin, the dimension lists, the rubber band of a drag),
// turns the mouse into the measuring tools, shows live readings in the status
// panes, takes the image commands, and prints the image with a header.
//
// Ownership: the view owns its document. Tool state is its own; the current
// tool is shared by all image views.

#include "core/analysis/document/ZBasicDoc.h"
#include "core/analysis/document/ZBasicDocTools.h"
#include "core/analysis/view/ImageTools.h"
#include "core/analysis/view/ViewZoom.h"
#include "gui/shell/CommandTarget.h"

#include <QAbstractScrollArea>

#include <array>
#include <memory>

class QPrinter;

class ZBasicView : public QAbstractScrollArea, public DocumentView, public CommandTarget {
    Q_OBJECT
public:
    explicit ZBasicView(std::unique_ptr<ZBasicDoc> doc, QWidget* parent = nullptr);
    ~ZBasicView() override;

    // A window on the document at `path` (a picture file makes a new document
    // holding it), or on a new empty document when `path` is empty; null when
    // it cannot be read (the reason was shown).
    static ZBasicView* open(const std::string& path);

    ZBasicDoc& document() { return *doc_; }
    ViewZoom zoom() const { return zoom_; }
    void setZoom(ViewZoom zoom);
    ImageTools& tools() { return tools_; }
    ZBasicDocTools* toolTarget() { return &toolTarget_; }
    // The texts of the status panes as last shown.
    QString statusText(int pane) const { return status_[size_t(pane)]; }

    // Window (viewport) position <-> image pixel, with the scroll position.
    DimPoint imagePoint(QPoint viewportPos) const;
    // imagePoint in the system of the current dimension list (the tools' points).
    DimPoint toolPoint(QPoint viewportPos) const;
    QPoint viewportPoint(DimPoint imagePixel) const;

    // The image as the palette shows it, at full frame height (field images doubled).
    QImage displayImage();
    // Image and overlays at one image pixel per device pixel (clipboard, tests).
    QImage renderedImage();

    // Prints (or previews) the page: header lines, then the image with its overlays.
    void print(QPrinter& printer);
    // File > Print: the print dialog, or a PDF file where no printer is installed.
    bool printToChosenDevice();
    bool showPrintPreview();
    // The header lines of the page: first column and second column.
    QStringList headerLines() const;
    QStringList headerSecondColumn() const;

    // Loads a file another program asked for into this window's document,
    // after the unsaved work in it was saved or given up. False when cancelled
    // or unreadable.
    bool loadRequested(const std::string& path);

    // Tells the dimension list window about the current list.
    void refreshDimensionList(long hint);
    void updateStatus();

    QSize sizeHint() const override;
    void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
    bool commandState(int id, bool& enabled, bool& checked) override;
    bool onCommand(int id) override;

signals:
    // The picture or a dimension changed (a new frame, a dragged line): the
    // windows that follow this one (a grey-level profile, a line scan) refresh.
    void shownChanged();

protected:
    // Where the image's top-left pixel is drawn, in image pixels (a video
    // frame lies at its movement-correction offsets).
    virtual QPoint imageOffset() const { return {}; }
    // Where the shapes of a dimension list lie when they are kept in another
    // system than the window's (a video's movement-correction regions are
    // kept in their own frame's pixels): what to add to shape `index` of list
    // `list` to draw it, and, for index -1, to a new or edited shape's points.
    virtual QPoint listShift(int list, int index) const {
        (void)list;
        (void)index;
        return {};
    }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class ZBasicViewCommands;
    void updateScrollBars();
    void rebuildDisplay();
    void drawOverlays(DrawContext& dc, bool forPrint) const;
    void drawGrid(DrawContext& dc) const;
    void setStatus(int pane, const QString& text);
    void updateCursor(Qt::KeyboardModifiers mods);
    ImageTools::Modifiers modifiers(Qt::KeyboardModifiers mods) const;
    void wireTools();
    bool maySave();

    std::unique_ptr<ZBasicDoc> doc_;
    ZBasicDocTools toolTarget_;
    ImageTools tools_;
    ViewZoom zoom_;
    QImage display_;
    bool displayStale_ = true;
    double focus_ = -1; // the picture's focus measure, -1 while the focus pane is off
    std::array<QString, 9> status_;
    QPoint panStart_;
    QPoint panScroll_;
    bool panning_ = false;
    bool shown_ = false;
};
