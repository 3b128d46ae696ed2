/*
 * Answers the documents' prompts with Qt message boxes, file dialogs and input dialogs, each
 * parented to the window that the parent callback returns. Each prompt first asks silent(). When
 * silent() holds, the call goes unchanged to the default prompts and nothing is shown. Message
 * boxes take the application's display name as their title, and file filters are converted with
 * qtFileFilter. A cancelled dialog comes back as an empty optional, except in askTextShown, which
 * returns what its edit holds.
 */
#include "gui/shell/QtUserPrompts.h"

#include "gui/shell/FileFilter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cfloat>

namespace {
QString title() {
    return QApplication::applicationDisplayName();
}
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

QtUserPrompts::QtUserPrompts(std::function<QWidget*()> parent, std::function<bool()> noPrompt)
    : parent_(std::move(parent)), noPrompt_(std::move(noPrompt)) {}

void QtUserPrompts::message(const std::string& text, Icon icon) {
    if (silent()) return defaults_.message(text, icon);
    // Warning is only the starting value; the switch replaces it for each listed icon.
    QMessageBox::Icon qicon = QMessageBox::Warning;
    switch (icon) {
    case Icon::Information:
        qicon = QMessageBox::Information;
        break;
    case Icon::Exclamation:
        qicon = QMessageBox::Warning;
        break;
    case Icon::Error:
        qicon = QMessageBox::Critical;
        break;
    case Icon::Question:
        qicon = QMessageBox::Question;
        break;
    }
    QMessageBox box(qicon, title(), qs(text), QMessageBox::Ok, parent());
    box.exec();
}

UserPrompts::Answer QtUserPrompts::question(const std::string& text, bool withCancel, Answer defaultAnswer) {
    if (silent()) return defaults_.question(text, withCancel, defaultAnswer);
    auto buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, title(), qs(text), buttons, parent());
    box.setDefaultButton(defaultAnswer == Answer::Yes  ? QMessageBox::Yes
                         : defaultAnswer == Answer::No ? QMessageBox::No
                                                       : QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any other result, such as Escape or closing the box, counts as Cancel when that button is
    // offered, and as No otherwise.
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

std::optional<int> QtUserPrompts::choose(const std::string& caption, const std::string& text,
                                         const std::vector<std::string>& buttons, int defaultIndex) {
    if (silent()) return defaults_.choose(caption, text, buttons, defaultIndex);
    QMessageBox box(QMessageBox::Question, caption.empty() ? title() : qs(caption), qs(text),
                    QMessageBox::NoButton, parent());
    std::vector<QAbstractButton*> choices;
    for (const std::string& label : buttons)
        choices.push_back(box.addButton(qs(label), QMessageBox::AcceptRole));
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setEscapeButton(cancel);
    // When defaultIndex is out of range, no default is set here and Qt keeps its own choice.
    if (defaultIndex >= 0 && size_t(defaultIndex) < choices.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(choices[size_t(defaultIndex)]));
    box.exec();
    for (size_t i = 0; i < choices.size(); ++i)
        if (box.clickedButton() == choices[i]) return int(i);
    // Cancel, Escape or closing the box presses none of the choices, so the result is empty.
    return std::nullopt;
}

std::optional<std::string> QtUserPrompts::chooseOpenFile(const std::string& caption,
                                                         const std::string& filter,
                                                         const std::string& startPath) {
    if (silent()) return defaults_.chooseOpenFile(caption, filter, startPath);
    QString file = QFileDialog::getOpenFileName(parent(), qs(caption), qs(startPath), qtFileFilter(filter));
    // Qt returns an empty name on cancel, and that becomes an empty optional.
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

std::optional<std::vector<std::string>> QtUserPrompts::chooseOpenFiles(const std::string& caption,
                                                                       const std::string& filter,
                                                                       const std::string& startFolder) {
    if (silent()) return defaults_.chooseOpenFiles(caption, filter, startFolder);
    QStringList files =
        QFileDialog::getOpenFileNames(parent(), qs(caption), qs(startFolder), qtFileFilter(filter));
    if (files.isEmpty()) return std::nullopt;
    std::vector<std::string> out;
    for (const QString& f : files) out.push_back(f.toStdString());
    return out;
}

std::optional<std::string> QtUserPrompts::chooseSaveFile(const std::string& caption,
                                                         const std::string& filter,
                                                         const std::string& proposedPath) {
    if (silent()) return defaults_.chooseSaveFile(caption, filter, proposedPath);
    QString file =
        QFileDialog::getSaveFileName(parent(), qs(caption), qs(proposedPath), qtFileFilter(filter));
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

std::optional<std::string> QtUserPrompts::chooseFolder(const std::string& caption,
                                                       const std::string& startFolder) {
    if (silent()) return defaults_.chooseFolder(caption, startFolder);
    // The folder browser may create folders; only folders are offered.
    QString dir =
        QFileDialog::getExistingDirectory(parent(), qs(caption), qs(startFolder), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return std::nullopt;
    // A trailing slash is always added: choosing "/data/scans" returns "/data/scans/".
    if (!dir.endsWith('/')) dir += '/';
    return dir.toStdString();
}

std::optional<std::string> QtUserPrompts::askText(const std::string& caption, const std::string& prompt,
                                                  const std::string& value) {
    if (silent()) return defaults_.askText(caption, prompt, value);
    bool ok = false;
    QString text =
        QInputDialog::getText(parent(), qs(caption), qs(prompt), QLineEdit::Normal, qs(value), &ok);
    // ok is false only on cancel; an accepted empty text still returns an empty string, not
    // nothing.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

std::string QtUserPrompts::askTextShown(const std::string& caption, const std::string& prompt,
                                        const std::string& value) {
    if (silent()) return defaults_.askTextShown(caption, prompt, value);
    QInputDialog dialog(parent());
    dialog.setWindowTitle(qs(caption));
    dialog.setLabelText(qs(prompt));
    dialog.setTextValue(qs(value));
    dialog.exec();
    // What the edit shows counts, however the dialog was closed.
    return dialog.textValue().toStdString();
}

std::optional<double> QtUserPrompts::askNumber(const std::string& caption, const std::string& prompt,
                                               double value) {
    if (silent()) return defaults_.askNumber(caption, prompt, value);
    bool ok = false;
    // Any double from -DBL_MAX to DBL_MAX is accepted, with six decimals; a cancel gives no value
    // rather than the start value.
    double v = QInputDialog::getDouble(parent(), qs(caption), qs(prompt), value, -DBL_MAX, DBL_MAX, 6, &ok);
    if (!ok) return std::nullopt;
    return v;
}

void QtUserPrompts::setBusy(bool busy) {
    // Calls must come in pairs: each true pushes a wait cursor onto Qt's override stack, and each
    // false pops one.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
