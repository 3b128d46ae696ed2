#pragma once
// The results window: the table of a results document drawn as fixed-width
// text, a block of cells selected with the mouse, copied as tab-separated
// text, exported, saved and printed. The window opens where it was last left
// (by default across the lower half of the main window).
//
// Ownership: the view owns its document.

#include "core/db/CResultDoc.h"
#include "gui/shell/CommandTarget.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <span>

class QPrinter;

class CResultView : public QAbstractScrollArea, public DocumentView, public CommandTarget {
    Q_OBJECT
public:
    explicit CResultView(std::unique_ptr<CResultDoc> doc, QWidget* parent = nullptr);
    ~CResultView() override;

    // A window on the results file at `path`, or on a new table when `path` is
    // empty; null when the file cannot be read (the reason was shown).
    static CResultView* open(const std::string& path);
    // Analyses that keep one table per kind ("Voronoi-Results", "Image-Results"):
    // `append` adds a row to the open window titled `title`, or to a new table
    // that `prepare` gives its title and columns. The window is shown (or brought
    // to the front) when a row went in; a new one that got none is dropped.
    static bool appendToNamedTable(const std::string& title, const std::function<void(CResultDoc&)>& prepare,
                                   const std::function<bool(CResultDoc&)>& append);

    // Analyses that add to "the results list window when one is open": the row
    // goes into the open results window (the active one when several are), and
    // nowhere without one; a table without columns first takes `columns`. True
    // when a window took it.
    static bool appendToOpenTable(const ResultRowRecord& row, std::span<const ColumnDefinition> columns);

    CResultDoc& document() { return *doc_; }

    // Selects the cells from (column, row) to (column, row) as the mouse would.
    void selectCells(int firstColumn, int firstRow, int lastColumn, int lastRow);
    // Edit > Copy: the selection on the clipboard as tab-separated text.
    bool copySelection();
    // Save (or Save As): proposes the examination folder; false when not saved.
    bool save(bool askForName);
    // Prints the whole table, rows split over pages.
    void print(QPrinter& printer);

    // The cell under a point of the viewport: column and row; the row is -1 on the title line.
    QPoint cellAt(QPoint viewportPos) const;

    void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
    bool commandState(int id, bool& enabled, bool& checked) override;
    bool onCommand(int id) override;

    // The settings section that keeps the window placement.
    static constexpr const char* PlacementSection = "CResultView";

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void takeMetrics();
    void updateScrollBars();
    void updateTitle();
    // Draws the title line and rows [firstRow, lastRow) starting at the top of the painter.
    void drawTable(QPainter& painter, int firstRow, int lastRow, bool withSelection) const;
    void placeFrame();
    void savePlacement() const;
    void printToChosenDevice();

    std::unique_ptr<CResultDoc> doc_;
    QFont font_;
    bool dragging_ = false;
    bool placed_ = false;
};
