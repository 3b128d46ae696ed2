#pragma once
// "Select Exam": the modeless window listing the current subject's
// examinations and the results of the current one. Selecting an examination
// makes it current; selecting a result asks for its file to be opened.

#include "core/db/AppState.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

class ExamsWindow : public QDialog {
    Q_OBJECT
public:
    ExamsWindow(AppState& state, QWidget* parent);

    // Fills the heading and both lists from the database.
    void refresh();
    // Fills only the results list of the current examination.
    void refreshResults();

    QTreeWidget* examList() const { return exams_; }
    QTreeWidget* resultList() const { return results_; }
    QString heading() const;

    // Makes the examination of a row current (as a click on it does).
    void selectExamRow(int row);
    // Asks for the file of a result row to be opened (as a click on it does).
    void openResultRow(int row);

signals:
    void examSelected();
    void openResult(const QString& path);
    void selectSubjectRequested();
    void closeAllRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    QLabel* heading_;
    QTreeWidget* exams_;
    QTreeWidget* results_;
    bool filling_ = false;
};
