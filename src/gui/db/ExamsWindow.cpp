/*
 * Shows the current subject's examinations and the results of the current examination as two flat
 * lists, both filled from the database through the shared AppState. refresh fills the heading and
 * the examination list, then calls refreshResults for the lower list. A click on an examination
 * (or moving the current item with the keys) goes through selectExamRow, which makes that
 * examination current and reloads the results. A click on a result goes through openResultRow,
 * which emits the result's file path. The buttons only emit request signals or hide the window, so
 * the owner decides what happens next.
 */
#include "gui/db/ExamsWindow.h"

#include "core/db/SubjectQueries.h"
#include "gui/db/NewExamDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Builds one flat, single-selection list with the given headers and object name, so both lists
// look and behave alike.
QTreeWidget* makeList(QWidget* parent, const QStringList& headers, const char* name) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Columns fit their contents; the last one fits at least its header.
void fitColumns(QTreeWidget* list) {
    for (int c = 0; c < list->columnCount(); ++c) list->resizeColumnToContents(c);
}
} // namespace

// A tool window that is not modal, so the main window stays usable while it is open.
ExamsWindow::ExamsWindow(AppState& state, QWidget* parent) : QDialog(parent, Qt::Tool), state_(state) {
    setWindowTitle("Select Exam");
    setObjectName("examsWindow");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName("heading");
    QFont bold = heading_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading_->setFont(bold);
    layout->addWidget(heading_);
    layout->addWidget(new QLabel("Examinations", this));
    exams_ = makeList(this, {"examid", "Site", "Date", "comments", "folder"}, "exams");
    // The stretch factors give the results list twice the spare height of the examination list.
    layout->addWidget(exams_, 1);
    layout->addWidget(new QLabel("Results of the selected examination", this));
    results_ = makeList(this, {"id", "date", "filename", "result"}, "results");
    layout->addWidget(results_, 2);
    auto* buttons = new QHBoxLayout;
    auto* select = new QPushButton("Select Subject...", this);
    auto* closeAll = new QPushButton("Close All", this);
    auto* close = new QPushButton("Close", this);
    buttons->addWidget(select);
    buttons->addWidget(closeAll);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(select, &QPushButton::clicked, this, &ExamsWindow::selectSubjectRequested);
    connect(closeAll, &QPushButton::clicked, this, &ExamsWindow::closeAllRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(exams_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { selectExamRow(exams_->indexOfTopLevelItem(item)); });
    // refresh sets the current item while filling; filling_ keeps that from being taken as a user
    // choice that would select the examination again and emit examSelected.
    connect(exams_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!filling_ && item) selectExamRow(exams_->indexOfTopLevelItem(item));
    });
    connect(results_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { openResultRow(results_->indexOfTopLevelItem(item)); });
    resize(720, 460);
    refresh();
}

// Focus goes to the examination list each time the window is shown.
void ExamsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    exams_->setFocus(); // the arrow keys walk through the examinations
}

QString ExamsWindow::heading() const {
    return heading_->text();
}

void ExamsWindow::refresh() {
    heading_->setText(state_.hasSubject() ? subjectHeading(qs(state_.subjectId), qs(state_.subjectName))
                                          : QString("No subject selected"));
    // filling_ stays set until the list is complete and the current row is restored, covering the
    // signals from clear and setCurrentItem.
    filling_ = true;
    exams_->clear();
    QTreeWidgetItem* current = nullptr;
    if (state_.hasSubject()) {
        for (const ExamRecord& e : listExams(state_, state_.subjectId)) {
            auto* item = new QTreeWidgetItem(
                exams_, {QString::number(e.id), qs(e.site), qs(e.created), qs(e.comment), qs(e.folder)});
            // The examination id is kept in the item's data, and selectExamRow reads it back from
            // there rather than from the text of column 0.
            item->setData(0, Qt::UserRole, qlonglong(e.id));
            if (e.id == state_.examId) current = item;
        }
    }
    if (current) {
        exams_->setCurrentItem(current);
        exams_->scrollToItem(current);
    }
    fitColumns(exams_);
    filling_ = false;
    refreshResults();
}

// The list stays empty when no examination is current.
void ExamsWindow::refreshResults() {
    results_->clear();
    if (state_.hasExam()) {
        for (const ResultRecord& r : listResults(state_, state_.examId))
            new QTreeWidgetItem(results_,
                                {QString::number(r.id), qs(r.created), qs(r.filename), qs(r.result)});
    }
    fitColumns(results_);
}

void ExamsWindow::selectExamRow(int row) {
    QTreeWidgetItem* item = exams_->topLevelItem(row);
    if (!item) return;
    // A negative id from readExam means the examination could not be read; the current examination
    // then stays as it was, and nothing is emitted.
    ExamRecord exam = readExam(state_, item->data(0, Qt::UserRole).toLongLong());
    if (exam.id < 0) return;
    selectExam(state_, exam);
    refreshResults();
    emit examSelected();
}

void ExamsWindow::openResultRow(int row) {
    QTreeWidgetItem* item = results_->topLevelItem(row);
    if (!item) return;
    // Column 2 holds the file name; resultFilePath turns it into the path that is emitted.
    emit openResult(qs(resultFilePath(state_, item->text(2).toStdString())));
}
