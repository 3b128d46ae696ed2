/*
 * Asks for the measurement site and a comment of a new examination under a bold subject heading;
 * the caller reads site() and comment() after the dialog is accepted. subjectHeading builds the
 * heading text and is shared with the examination window.
 */
#include "gui/db/NewExamDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Only the name is trimmed: id "17" and name " Ann " give "Subject 17: Ann".
QString subjectHeading(const QString& subjectId, const QString& subjectName) {
    return QString("Subject %1: %2").arg(subjectId, subjectName.trimmed());
}

NewExamDialog::NewExamDialog(const QString& subjectId, const QString& subjectName, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("New Exam Measurement site");
    setObjectName("newExamDialog");
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(subjectHeading(subjectId, subjectName), this);
    heading->setObjectName("heading");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* form = new QFormLayout;
    site_ = new QLineEdit(this);
    comment_ = new QLineEdit(this);
    site_->setObjectName("site");
    comment_->setObjectName("comment");
    site_->setPlaceholderText("e.g. left ring finger");
    form->addRow("Measurement site:", site_);
    form->addRow("Comment:", comment_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    // The Start button takes the accept role, so it closes the dialog through accepted and accept.
    buttons->addButton("Start", QDialogButtonBox::AcceptRole)->setObjectName("start");
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 150);
}

// Both fields are returned as typed, untrimmed and possibly empty.
QString NewExamDialog::site() const {
    return site_->text();
}
QString NewExamDialog::comment() const {
    return comment_->text();
}
