/*
 * Lets the user find a subject by the start of its ID, add an ID, edit the details and close
 * toward a new or existing examination. Typing in the ID box refills the ID list through
 * refillIds. A choice from the list or a single match loads that subject through showSubject,
 * which emits subjectLoaded. Adding and saving write through the database functions and then
 * reload the subject shown. Both closing buttons go through finishWith, which touches the current
 * subject before the dialog ends with its outcome code.
 */
#include "gui/db/SelectSubjectDialog.h"

#include "core/db/DatabaseOpen.h"
#include "core/db/SubjectQueries.h"
#include "core/shell/Log.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

SelectSubjectDialog::SelectSubjectDialog(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle("Select Subject");
    setObjectName("selectSubjectDialog");
    // The ID search spans two rows of the left column; the details sit above the database
    // information on the right, and the buttons run across the bottom.
    auto* grid = new QGridLayout(this);

    auto* find = new QGroupBox("Subject ID", this);
    auto* findLayout = new QVBoxLayout(find);
    id_ = new QLineEdit(find);
    id_->setObjectName("subjectId");
    id_->setPlaceholderText("Type the start of an ID");
    ids_ = new QListWidget(find);
    ids_->setObjectName("subjectIds");
    auto* add = new QPushButton("&Add as new ID", find);
    add->setObjectName("addId");
    findLayout->addWidget(id_);
    findLayout->addWidget(ids_, 1);
    findLayout->addWidget(add);
    grid->addWidget(find, 0, 0, 2, 1);

    auto* details = new QGroupBox("Details", this);
    auto* form = new QFormLayout(details);
    name_ = new QLineEdit(details);
    surname_ = new QLineEdit(details);
    comments_ = new QPlainTextEdit(details);
    name_->setObjectName("name");
    surname_->setObjectName("surname");
    comments_->setObjectName("comments");
    comments_->setMaximumHeight(80);
    form->addRow("Name:", name_);
    form->addRow("Surname:", surname_);
    form->addRow("Comments:", comments_);
    auto* save = new QPushButton("&Save / Update Details", details);
    save->setObjectName("saveDetails");
    form->addRow(save);
    status_ = new QLabel(details);
    status_->setObjectName("subjectStatus");
    status_->setWordWrap(true);
    form->addRow(status_);
    grid->addWidget(details, 0, 1);

    info_ = new QPlainTextEdit(this);
    info_->setObjectName("dbInfo");
    info_->setReadOnly(true);
    info_->setMaximumHeight(96);
    grid->addWidget(info_, 1, 1);

    auto* buttons = new QHBoxLayout;
    auto* startExam = new QPushButton("Start &New Examination", this);
    auto* viewExams = new QPushButton("&View Examinations", this);
    auto* cancel = new QPushButton("Cancel", this);
    startExam->setObjectName("startExam");
    viewExams->setObjectName("viewExams");
    startExam->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(startExam);
    buttons->addWidget(viewExams);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(add, &QPushButton::clicked, this, &SelectSubjectDialog::addAsNewId);
    connect(save, &QPushButton::clicked, this, &SelectSubjectDialog::saveDetails);
    connect(startExam, &QPushButton::clicked, this, &SelectSubjectDialog::startNewExam);
    connect(viewExams, &QPushButton::clicked, this, &SelectSubjectDialog::viewExams);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires only for user edits, so showSubject writing an ID into the box does not
    // start a new search.
    connect(id_, &QLineEdit::textEdited, this, &SelectSubjectDialog::refillIds);
    // Both the click and the current-text handlers check filling_, so the signals that clear and
    // addItem send while the list is rebuilt load no subject.
    connect(ids_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!filling_) showSubject(item->text().toStdString());
    });
    connect(ids_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!filling_ && !text.isEmpty()) showSubject(text.toStdString());
    });

    // The database information is written to the log as well as shown in the read-only box.
    std::string info = dbInfoText(state_);
    logPrintf("dbinfo=%s\n", info.c_str());
    info_->setPlainText(qs(info));
    // The list starts with the IDs found for an empty prefix, and the current subject, if there is
    // one, is shown at once.
    refillIds({});
    if (state_.hasSubject()) showSubject(state_.subjectId);
    resize(640, 420);
}

void SelectSubjectDialog::refillIds(const QString& typed) {
    // Typed text longer than MaxTypedIdLength is cut before the search.
    std::vector<std::string> found = findSubjectIds(state_, typed.left(int(MaxTypedIdLength)).toStdString());
    filling_ = true;
    ids_->clear();
    for (const std::string& id : found) ids_->addItem(qs(id));
    filling_ = false;
    // A single match loads that subject but leaves the box untouched: typing "A1" with only "A12"
    // matching shows A12's details while the box still reads "A1".
    if (!typed.isEmpty() && found.size() == 1) showSubject(found.front(), false);
}

QString SelectSubjectDialog::statusText() const {
    return status_->text();
}

void SelectSubjectDialog::showSubject(const std::string& id, bool showId) {
    SubjectRecord subject = loadSubject(state_, id);
    name_->setText(qs(subject.name));
    surname_->setText(qs(subject.surname));
    comments_->setPlainText(qs(subject.comments));
    status_->clear();
    // The box is rewritten only when its text differs, keeping the cursor in place when the ID is
    // already there.
    if (showId && id_->text().toStdString() != id) id_->setText(qs(id));
    emit subjectLoaded();
}

void SelectSubjectDialog::addAsNewId() {
    // A blank or all-space ID adds nothing.
    if (id_->text().trimmed().isEmpty()) return;
    SubjectRecord subject = addSubject(state_, id_->text().toStdString());
    refillIds({});
    // When addSubject returns no id, the normalised form of the typed text is shown instead.
    showSubject(subject.id.empty() ? normaliseSubjectId(id_->text().toStdString()) : subject.id);
}

void SelectSubjectDialog::saveDetails() {
    // The details belong to the ID in the box, which may not be the subject loaded last.
    const std::string typed = id_->text().trimmed().isEmpty() ? state_.subjectId : id_->text().toStdString();
    // With both the box and the current subject empty there is no ID to save under.
    if (typed.empty()) return;
    SubjectRecord saved =
        updateSubject(state_, typed, name_->text().toStdString(), surname_->text().toStdString(),
                      comments_->toPlainText().toStdString());
    // An unknown ID is not created here: the message says so and the edited fields stay as they
    // are.
    if (!saved.found) {
        status_->setText(QString("No subject has the ID \"%1\" yet: add it with \"Add as new ID\" first.")
                             .arg(qs(saved.id)));
        return;
    }
    // Reloading clears the status note and shows the details as they were saved.
    showSubject(saved.id);
}

// done(outcome) makes exec return the outcome code, which tells the caller which button ended the
// dialog.
void SelectSubjectDialog::finishWith(int outcome) {
    if (state_.hasSubject()) touchSubject(state_, state_.subjectId);
    done(outcome);
}

void SelectSubjectDialog::startNewExam() {
    // A new examination needs a current subject; without one the button does nothing, while View
    // Examinations always closes.
    if (!state_.hasSubject()) return;
    finishWith(StartNewExamination);
}

void SelectSubjectDialog::viewExams() {
    finishWith(ViewExaminations);
}
