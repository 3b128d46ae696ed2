/*
 * Shows the dimension list of a ZDimDoc as a read-only table, one row per document row, and saves
 * it as CSV. The view registers with its document and redraws through OnUpdate, either the whole
 * table or the single row a hint names. One view, the one on ZDimDoc::instance(), is remembered at
 * file scope; openOrActivate brings that view forward or creates a fresh list. A file-scope flag
 * records whether the user closed the window, and openOrActivate clears it.
 */
#include "gui/dimensions/ZDimView.h"

#include "core/dimensions/DimListCsv.h"
#include "core/shell/ShellCommands.h"
#include "gui/shell/ShownText.h"
#include "gui/shell/WindowHost.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
using namespace ShellCmd;
// Set only for a view on ZDimDoc::instance(), and cleared by that view's destructor.
ZDimView* registeredView = nullptr;
bool userClosed = false;
} // namespace

ZDimView::ZDimView(std::unique_ptr<ZDimDoc> doc, QWidget* parent) : QWidget(parent), doc_(std::move(doc)) {
    setObjectName("ZDimView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableWidget(this);
    table_->setObjectName("dimensionTable");
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->setAlternatingRowColors(true);
    table_->setShowGrid(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const auto& columns = dimListColumns();
    table_->setColumnCount(int(columns.size()));
    QFontMetrics fm(table_->font());
    for (int c = 0; c < int(columns.size()); ++c) {
        table_->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[size_t(c)].header));
        // Each column is as wide as its sample text plus 15 pixels, and each row is the font
        // height plus 4.
        table_->setColumnWidth(c, fm.horizontalAdvance(columns[size_t(c)].sample) + 15);
    }
    table_->verticalHeader()->setDefaultSectionSize(fm.height() + 4);
    layout->addWidget(table_);
    int width = 40;
    for (int c = 0; c < table_->columnCount(); ++c) width += table_->columnWidth(c);
    // The preferred width is the column widths plus 40, and at least 520: three columns of 100
    // give 340, so 520 is used.
    hint_ = QSize(std::max(width, 520), 300);
    resize(hint_);
    doc_->AddView(this);
    if (doc_.get() == ZDimDoc::instance()) registeredView = this;
    // The first update with HintAll fills the table from the document's current rows.
    OnUpdate(nullptr, ZDimDoc::HintAll, nullptr);
}

ZDimView::~ZDimView() {
    // The view is unregistered before it leaves the document, so current() never returns a view
    // that is being destroyed.
    if (registeredView == this) registeredView = nullptr;
    doc_->RemoveView(this);
}

ZDimView* ZDimView::current() {
    return registeredView;
}

bool ZDimView::closedByUser() {
    return userClosed;
}

void ZDimView::closeEvent(QCloseEvent* event) {
    userClosed = true;
    QWidget::closeEvent(event);
}

ZDimView* ZDimView::openOrActivate() {
    userClosed = false;
    if (registeredView) {
        hostWindow(registeredView, registeredView->windowTitle());
        return registeredView;
    }
    auto doc = std::make_unique<ZDimDoc>();
    doc->OnNewDocument();
    doc->SetTitle("Dimensions-");
    auto* view = new ZDimView(std::move(doc));
    hostWindow(view, view->windowTitle());
    // A new list opens at the right of the window area, beside the images.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget())) {
        sub->resize(sub->sizeHint());
        // The list is moved to the right edge only when the window area is more than twice its
        // width: an area of 1200 and a list of 520 put it at x = 680.
        if (QWidget* area = sub->parentWidget(); area && area->width() > sub->width() * 2)
            sub->move(area->width() - sub->width(), 0);
    }
    return view;
}

void ZDimView::updateTitle() {
    setWindowTitle(shownText(doc_->GetTitle()));
}

void ZDimView::writeRow(int row) {
    const auto& cells = doc_->rows[size_t(row)];
    for (int c = 0; c < table_->columnCount(); ++c) {
        // Cells missing from a short row are left blank, and columns 1 to 8 are right-aligned.
        QString text = size_t(c) < cells.size() ? shownText(cells[size_t(c)]) : QString();
        auto* item = new QTableWidgetItem(text);
        if (c > 0 && c < 9) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, c, item);
    }
}

void ZDimView::OnUpdate(DocumentView*, long hint, void*) {
    updateTitle();
    // A document that asks to be shown puts a hidden view back into a window.
    if (doc_->showRequested && !isVisible()) hostWindow(this, windowTitle());
    int rows = int(doc_->rows.size());
    // A hint of 0 or one carrying HintAll rebuilds every row.
    if (hint == 0 || (hint & ZDimDoc::HintAll)) {
        table_->clearContents();
        table_->setRowCount(rows);
        for (int r = 0; r < rows; ++r) writeRow(r);
        return;
    }
    // Any other hint, masked by the constant, gives one row to rewrite; a row past the document's
    // end is ignored, and the table grows to reach a row beyond its current count.
    int r = int(hint & 0x3FFF);
    if (r >= rows) return;
    if (table_->rowCount() <= r) table_->setRowCount(r + 1);
    writeRow(r);
}

bool ZDimView::save(bool askForName) {
    std::string path = doc_->GetPathName();
    if (askForName || path.empty()) {
        auto chosen = doc_->prompts().chooseSaveFile("Save dimension list", "csv files (*.csv)|*.csv||",
                                                     doc_->proposedSavePath());
        if (!chosen) return false;
        path = *chosen;
        // The extension is added unless already present in any case: "dims" becomes "dims.csv",
        // while "A.CSV" is kept.
        if (!QString::fromStdString(path).endsWith(".csv", Qt::CaseInsensitive)) path += ".csv";
    }
    // Path, modified flag and title change only after a successful write, so a failed save keeps
    // the old name.
    if (!doc_->OnSaveDocument(path)) return false;
    doc_->SetPathName(path);
    doc_->SetModifiedFlag(false);
    updateTitle();
    return true;
}

// Save and Save As are always enabled; any other command returns false and is left to other
// targets.
bool ZDimView::commandState(int id, bool& enabled, bool& checked) {
    checked = false;
    if (id == FileSave || id == FileSaveAs) {
        enabled = true;
        return true;
    }
    return false;
}

bool ZDimView::onCommand(int id) {
    if (id == FileSave || id == FileSaveAs) return save(id == FileSaveAs);
    return false;
}
