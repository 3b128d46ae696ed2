/*
 * A scrolling, fixed-font table view of a results document. The view writes its character width
 * and line height into the document, which uses them for column and row hit tests. drawTable lays
 * out the table from those values for both the screen and print. print swaps in printer metrics
 * and restores the screen values afterwards. The selection lives in the document, is set by mouse
 * drags, and drives Copy. Window placement is read from settings on the first show and written
 * back on close.
 */
#include "gui/db/CResultView.h"

#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/ShellCommands.h"
#include "gui/shell/PrintTarget.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

namespace {
using namespace ShellCmd;
constexpr const char* ResultsFilter = "Results (*.rst)|*.rst||";
const QColor titleBackground(0xe8, 0xec, 0xf1);
const QColor gridLine(0xd0, 0xd6, 0xdd);
} // namespace

CResultView::CResultView(std::unique_ptr<CResultDoc> doc, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(std::move(doc)) {
    setObjectName("CResultView");
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setMinimumSize(200, 80);
    // Registering with the document routes its updates to OnUpdate; the destructor removes the
    // view again.
    doc_->AddView(this);
    // Metrics come before scroll bars because the scroll ranges are computed from them.
    takeMetrics();
    updateScrollBars();
    updateTitle();
}

CResultView::~CResultView() {
    doc_->RemoveView(this);
}

CResultView* CResultView::open(const std::string& path) {
    auto doc = std::make_unique<CResultDoc>();
    if (path.empty()) {
        doc->OnNewDocument();
        doc->SetTitle("Results");
    } else if (!doc->OnOpenDocument(path)) {
        // When opening fails, the document is freed and null is returned.
        return nullptr;
    }
    return new CResultView(std::move(doc));
}

bool CResultView::appendToNamedTable(const std::string& title,
                                     const std::function<void(CResultDoc&)>& prepare,
                                     const std::function<bool(CResultDoc&)>& append) {
    CResultView* table = nullptr;
    // Every widget is scanned; if several tables share the title, the last one found is used.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* r = qobject_cast<CResultView*>(w); r && r->document().GetTitle() == title) table = r;
    const bool created = !table;
    if (created) {
        table = open("");
        // Only a newly created table is prepared.
        prepare(table->document());
    }
    if (!append(table->document())) {
        // Only a table created here is deleted on failure; an existing one keeps whatever append
        // did to it.
        if (created) delete table;
        return false;
    }
    hostWindow(table, QString::fromStdString(table->document().GetTitle()));
    return true;
}

bool CResultView::appendToOpenTable(const ResultRowRecord& row, std::span<const ColumnDefinition> columns) {
    CResultView* table = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* r = qobject_cast<CResultView*>(w); r && r->isVisible() && (!table || r->isActiveWindow()))
            table = r;
    if (!table) return false;
    CResultDoc& doc = table->document();
    // Columns are set only on a table that has none; an existing table keeps its own columns.
    if (doc.columns.empty()) doc.setColumns(int(columns.size()), columns.data());
    doc.addRow(row);
    return true;
}

void CResultView::updateTitle() {
    setWindowTitle(QString::fromStdString(doc_->GetTitle()) + (doc_->IsModified() ? " *" : ""));
}

void CResultView::takeMetrics() {
    QFontMetrics fm(font_, viewport());
    doc_->charWidth = std::max(1, fm.averageCharWidth());
    // The minimum of 1 keeps the divisions by lineHeight in paintEvent and print away from zero.
    doc_->lineHeight = std::max(1, fm.height() + fm.leading());
}

void CResultView::updateScrollBars() {
    int width = 0;
    // Example: column widths of 10, 8 and 12 characters at a charWidth of 7 give 210 pixels.
    for (const auto& c : doc_->columns) width += c->width * doc_->charWidth;
    // One line is added for the title row.
    int height = (int(doc_->rows.size()) + 1) * doc_->lineHeight;
    // When the content fits in the viewport, the range is 0 and the bar does not scroll.
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(doc_->lineHeight);
}

void CResultView::drawTable(QPainter& p, int firstRow, int lastRow, bool withSelection) const {
    const int cw = doc_->charWidth, lh = doc_->lineHeight;
    // Ascent comes from the painter's font, so printing uses the printer font.
    const int ascent = QFontMetrics(p.font()).ascent();
    int tableWidth = 0;
    for (const auto& c : doc_->columns) tableWidth += c->width * cw;
    p.fillRect(0, 0, tableWidth, lh, titleBackground);
    int x = 0;
    for (size_t c = 0; c < doc_->columns.size(); ++c) {
        const int w = doc_->columns[c]->width * cw;
        p.save();
        // Each column is clipped to its own width and to the title plus the drawn rows, so long
        // text does not spill into the next column.
        p.setClipRect(x, 0, w, lh * (lastRow - firstRow + 1));
        p.drawText(x + 1, ascent, QString::fromStdString(doc_->columns[c]->title));
        // lastRow is exclusive; row r is drawn on line r - firstRow + 1, below the title.
        for (int r = firstRow; r < lastRow; ++r)
            p.drawText(x + 1, (r - firstRow + 1) * lh + ascent,
                       QString::fromStdString(doc_->cellText(size_t(r), c)));
        p.restore();
        x += w;
        p.setPen(gridLine);
        p.drawLine(x - 1, 0, x - 1, lh * (lastRow - firstRow + 1));
        p.setPen(palette().color(QPalette::Text));
    }
    p.setPen(gridLine);
    p.drawLine(0, lh - 1, tableWidth, lh - 1);
    p.setPen(palette().color(QPalette::Text));

    if (withSelection && doc_->selection && !doc_->columns.empty()) {
        const CellSelection& s = *doc_->selection;
        // The selection corners are put in order and clamped: columns to the existing ones, rows
        // to the rows drawn.
        int c0 = std::clamp(std::min(s.firstColumn, s.lastColumn), 0, int(doc_->columns.size()) - 1);
        int c1 = std::clamp(std::max(s.firstColumn, s.lastColumn), 0, int(doc_->columns.size()) - 1);
        int r0 = std::max(std::min(s.firstRow, s.lastRow), firstRow);
        int r1 = std::min(std::max(s.firstRow, s.lastRow), lastRow - 1);
        if (r0 <= r1) {
            int left = 0;
            for (int c = 0; c < c0; ++c) left += doc_->columns[size_t(c)]->width * cw;
            int right = left;
            for (int c = c0; c <= c1; ++c) right += doc_->columns[size_t(c)]->width * cw;
            p.save();
            // XOR with white inverts the selected cells instead of painting over their text.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            // The selection box is moved down one line, past the title row.
            p.fillRect(QRect(left, (r0 - firstRow + 1) * lh, right - left, (r1 - r0 + 1) * lh), Qt::white);
            p.restore();
        }
    }
}

void CResultView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setFont(font_);
    takeMetrics();
    const int lh = doc_->lineHeight;
    const int dy = verticalScrollBar()->value();
    // The title line stays at the top; rows scroll under it.
    int firstRow = std::max(0, dy / lh);
    // Two extra lines cover rows that are only partly visible at the top and bottom.
    int visibleRows = viewport()->height() / lh + 2;
    int lastRow = std::min(int(doc_->rows.size()), firstRow + visibleRows);
    p.translate(-horizontalScrollBar()->value(), 0);
    drawTable(p, firstRow, lastRow, true);
}

void CResultView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

QPoint CResultView::cellAt(QPoint pos) const {
    const int lh = doc_->lineHeight;
    int x = pos.x() + horizontalScrollBar()->value();
    // A point on the title line gives row -1.
    if (pos.y() < lh) return QPoint(doc_->columnAt(x), -1);
    int firstRow = std::max(0, verticalScrollBar()->value() / lh);
    // The y is shifted by the rows scrolled away, which matches paintEvent's whole-line scrolling.
    return QPoint(doc_->columnAt(x), doc_->rowAt(pos.y() + firstRow * lh));
}

void CResultView::selectCells(int firstColumn, int firstRow, int lastColumn, int lastRow) {
    doc_->selection = CellSelection{firstColumn, firstRow, lastColumn, lastRow};
    viewport()->update();
}

void CResultView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QPoint cell = cellAt(event->position().toPoint());
    // A press on the title, outside any column, or on an empty table starts no selection.
    if (cell.y() < 0 || cell.x() < 0 || doc_->rows.empty()) return;
    dragging_ = true;
    selectCells(cell.x(), cell.y(), cell.x(), cell.y());
}

void CResultView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !doc_->selection) return;
    QPoint pos = event->position().toPoint();
    // The y is kept below the title, so dragging over the title selects the first visible row
    // instead of row -1.
    pos.setY(std::max(pos.y(), doc_->lineHeight));
    QPoint cell = cellAt(pos);
    doc_->selection->lastColumn = cell.x();
    doc_->selection->lastRow = cell.y();
    viewport()->update();
}

void CResultView::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

bool CResultView::copySelection() {
    std::string text = doc_->selectionText();
    if (text.empty()) return false;
    QApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
}

void CResultView::OnUpdate(DocumentView*, long hint, void*) {
    updateScrollBars();
    // An appended row scrolls the view to the bottom, so the new row is visible.
    if (hint == CResultDoc::HintRowAppended) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    updateTitle();
    viewport()->update();
}

bool CResultView::save(bool askForName) {
    std::string path = doc_->GetPathName();
    if (path.empty() || askForName) {
        std::optional<std::string> chosen =
            doc_->prompts().chooseSaveFile("Save As", ResultsFilter, doc_->proposedSavePath());
        if (!chosen) return false;
        path = *chosen;
        // ".rst" is added when the last part of the path has no dot. Example: "/a.b/c" becomes
        // "/a.b/c.rst"; with no slash, npos + 1 is 0 and the whole name is searched.
        if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".rst";
    }
    bool ok = doc_->OnSaveDocument(path);
    updateTitle();
    return ok;
}

void CResultView::print(QPrinter& printer) {
    QPainter p(&printer);
    if (!p.isActive()) return;
    QFont font = font_;
    font.setPointSizeF(9);
    p.setFont(font);
    // Metrics of the printing device, as the table is laid out in its characters.
    QFontMetrics fm(font, &printer);
    // drawTable reads the metrics from the document, so the screen values are saved here and
    // restored after printing.
    const int keepCw = doc_->charWidth, keepLh = doc_->lineHeight;
    doc_->charWidth = std::max(1, fm.averageCharWidth());
    doc_->lineHeight = std::max(1, fm.height() + fm.leading());
    const int pageHeight = p.viewport().height();
    // One line per page is kept for the repeated title row, and each page holds at least one row.
    const int rowsPerPage = std::max(1, pageHeight / doc_->lineHeight - 1);
    const int total = int(doc_->rows.size());
    // The loop runs at least once, so an empty table still prints its title row; the break stops
    // it there when first cannot advance. Example: 120 rows at 50 per page print from rows 0, 50
    // and 100.
    for (int first = 0; first == 0 || first < total; first += rowsPerPage) {
        if (first > 0) printer.newPage();
        drawTable(p, first, std::min(total, first + rowsPerPage), false);
        if (total == 0) break;
    }
    doc_->charWidth = keepCw;
    doc_->lineHeight = keepLh;
}

void CResultView::printToChosenDevice() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(doc_->GetTitle()));
    // A cancelled printer choice prints nothing.
    if (!choosePrintTarget(printer, *doc_, this)) return;
    print(printer);
}

bool CResultView::commandState(int id, bool& enabled, bool& checked) {
    checked = false;
    switch (id) {
    case FileSave:
    case FileSaveAs:
    case FilePrint:
    case ExportFile:
        enabled = true;
        return true;
    case EditCopy:
        // Copy is enabled by any selection, even though copySelection still returns false when the
        // selection text is empty.
        enabled = doc_->selection.has_value();
        return true;
    default:
        // Returning false leaves the command to other handlers.
        return false;
    }
}

bool CResultView::onCommand(int id) {
    switch (id) {
    case FileSave:
        return save(false);
    case FileSaveAs:
        return save(true);
    case FilePrint:
        printToChosenDevice();
        return true;
    case ExportFile:
        return doc_->exportCsv(doc_->prompts());
    case EditCopy:
        return copySelection();
    default:
        return false;
    }
}

void CResultView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // The frame is placed once, on the view's first show, when it already has its sub-window.
    if (!placed_) {
        placed_ = true;
        placeFrame();
    }
}

void CResultView::placeFrame() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || !frame->mdiArea()) return;
    QSize client = frame->mdiArea()->viewport()->size();
    SettingsStore& s = settings();
    // showcmd 2 restores minimized and 3 maximized; any other value leaves the frame normal.
    int showCmd = s.getInt(PlacementSection, "showcmd", 1);
    // By default the frame fills the lower half of the area. The stored right and bottom are
    // exclusive, which is why 1 is taken off here.
    QRect r(
        QPoint(s.getInt(PlacementSection, "left", 0), s.getInt(PlacementSection, "top", client.height() / 2)),
        QPoint(s.getInt(PlacementSection, "right", client.width()) - 1,
               s.getInt(PlacementSection, "bottom", client.height()) - 1));
    // A stored rectangle smaller than 80 x 40 falls back to the lower half.
    if (r.width() < 80 || r.height() < 40)
        r = QRect(0, client.height() / 2, client.width(), client.height() / 2);
    frame->setGeometry(r);
    if (showCmd == 2)
        frame->showMinimized();
    else if (showCmd == 3)
        frame->showMaximized();
}

void CResultView::savePlacement() const {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame) return;
    SettingsStore& s = settings();
    // A minimized or maximized frame saves its normal geometry, so the restored size is kept.
    QRect r = frame->isMaximized() || frame->isMinimized() ? frame->normalGeometry() : frame->geometry();
    s.setInt(PlacementSection, "showcmd", frame->isMinimized() ? 2 : frame->isMaximized() ? 3 : 1);
    // The min and max positions are always written as 0.
    s.setInt(PlacementSection, "minx", 0);
    s.setInt(PlacementSection, "miny", 0);
    s.setInt(PlacementSection, "maxx", 0);
    s.setInt(PlacementSection, "maxy", 0);
    s.setInt(PlacementSection, "left", r.left());
    s.setInt(PlacementSection, "top", r.top());
    s.setInt(PlacementSection, "right", r.right() + 1);
    s.setInt(PlacementSection, "bottom", r.bottom() + 1);
}

void CResultView::closeEvent(QCloseEvent* event) {
    if (doc_->IsModified()) {
        auto answer = doc_->prompts().question("Save changes to " + doc_->GetTitle() + "?", true,
                                               UserPrompts::Answer::No);
        // Cancel, or a save that fails, keeps the window open. No closes without saving, and No is
        // the default answer.
        if (answer == UserPrompts::Answer::Cancel || (answer == UserPrompts::Answer::Yes && !save(false))) {
            event->ignore();
            return;
        }
    }
    // Placement is saved on every accepted close.
    savePlacement();
    event->accept();
}
