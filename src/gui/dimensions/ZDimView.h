#pragma once
// The dimension list window: a report-style table of the ten columns of a
// ZDimDoc, rebuilt whole or one row at a time as the document's hint says.
// It saves the table as a ".csv" file.
//
// Ownership: the view owns its document.

#include "core/dimensions/ZDimDoc.h"
#include "gui/shell/CommandTarget.h"

#include <QWidget>

#include <memory>

class QTableWidget;

class ZDimView : public QWidget, public DocumentView, public CommandTarget {
    Q_OBJECT
public:
    explicit ZDimView(std::unique_ptr<ZDimDoc> doc, QWidget* parent = nullptr);
    ~ZDimView() override;

    // The window of the program's dimension list: the registered document's
    // first view, or a new window on a new document, shown through the window host.
    static ZDimView* openOrActivate();
    // The view of the registered document, or null.
    static ZDimView* current();
    // Whether the user closed the window; it then opens again only when asked for.
    static bool closedByUser();

    ZDimDoc& document() { return *doc_; }
    QTableWidget* table() const { return table_; }
    // Save or Save As; false when nothing was written.
    bool save(bool askForName);

    QSize sizeHint() const override { return hint_; }
    void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
    bool commandState(int id, bool& enabled, bool& checked) override;
    bool onCommand(int id) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void writeRow(int row);
    void updateTitle();

    std::unique_ptr<ZDimDoc> doc_;
    QTableWidget* table_ = nullptr;
    QSize hint_;
};
