#pragma once
// "New Exam Measurement site": the site and a comment for a new examination of
// the current subject.

#include <QDialog>

class QLineEdit;

class NewExamDialog : public QDialog {
    Q_OBJECT
public:
    NewExamDialog(const QString& subjectId, const QString& subjectName, QWidget* parent);
    QString site() const;
    QString comment() const;
    QLineEdit* siteEdit() const { return site_; }
    QLineEdit* commentEdit() const { return comment_; }

private:
    QLineEdit* site_;
    QLineEdit* comment_;
};

// "Subject <id>: <name>", the heading of the examination dialogs.
QString subjectHeading(const QString& subjectId, const QString& subjectName);
