#pragma once
// "Select Subject": find a subject by typing the start of its ID, add a new
// one, edit its details, and go on to a new examination or the examinations.

#include "core/db/AppState.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class SelectSubjectDialog : public QDialog {
    Q_OBJECT
public:
    // How the dialog ended: its button ids, or Rejected for Cancel.
    enum Outcome { StartNewExamination = 4255, ViewExaminations = 4407 };

    SelectSubjectDialog(AppState& state, QWidget* parent);

    QLineEdit* idEdit() const { return id_; }
    QListWidget* idList() const { return ids_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* surnameEdit() const { return surname_; }
    QPlainTextEdit* commentsEdit() const { return comments_; }
    QPlainTextEdit* infoBox() const { return info_; }
    // A note on the last action that could not be done; empty otherwise.
    QString statusText() const;

    void addAsNewId();   // 4086
    void saveDetails();  // 4330
    void startNewExam(); // 4255
    void viewExams();    // 4407

signals:
    // A subject was loaded and is now the current one.
    void subjectLoaded();

private:
    void refillIds(const QString& typed);
    // Loads the subject and shows its details; `showId` also puts its id in the
    // edit box (a choice from the list), which typing never has rewritten.
    void showSubject(const std::string& id, bool showId = true);
    void finishWith(int outcome);

    AppState& state_;
    QPlainTextEdit* info_;
    QLineEdit* id_;
    QListWidget* ids_;
    QLineEdit* name_;
    QLineEdit* surname_;
    QPlainTextEdit* comments_;
    QLabel* status_;
    bool filling_ = false;
};
