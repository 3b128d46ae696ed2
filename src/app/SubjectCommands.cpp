// The subject and examination commands of the main frame.
#include "app/CBasicApp.h"
#include "app/CBasicMainFrame.h"
#include "core/acquisition/AcquisitionCommands.h"
#include "core/db/AppState.h"
#include "core/db/DbCommands.h"
#include "core/db/SubjectQueries.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/ShellCommands.h"
#include "gui/db/ExamsWindow.h"
#include "gui/db/NewExamDialog.h"
#include "gui/db/SelectSubjectDialog.h"

#include <QMdiArea>

// Opens the modal subject dialog. While it is open, subjectLoaded keeps the exams window current.
// Its result chooses the next step: a new examination, the examinations window, or, for any other
// result, clearing the subject and going straight to the acquisition windows.
void CBasicMainFrame::selectSubject() {
    // Live video documents would be closed here; the toolbars follow expert mode.
    setExpertVisibility();
    SelectSubjectDialog dialog(appState(), this);
    connect(&dialog, &SelectSubjectDialog::subjectLoaded, this, &CBasicMainFrame::refreshExamsWindow);
    const int outcome = dialog.exec();
    if (outcome == SelectSubjectDialog::StartNewExamination) {
        NewExamDialog site(QString::fromStdString(appState().subjectId),
                           QString::fromStdString(appState().subjectName), this);
        // Cancelling the new-examination dialog asks for the subject dialog again through
        // postCommand, instead of leaving the user with no subject step.
        if (site.exec() == QDialog::Accepted)
            startNewExamination(site.site(), site.comment());
        else
            postCommand(DbCmd::SelectSubject);
    } else if (outcome == SelectSubjectDialog::ViewExaminations) {
        showExamsWindow();
    } else {
        clearSubject(appState());
        refreshExamsWindow();
        refreshRecordBar();
        openAcquisitionWindows();
    }
}

// Returns false at once without an open database and a selected subject. Otherwise it refreshes
// the record bar and exams window, closes every window, opens the acquisition windows and posts
// Start, even when result.inserted is false.
bool CBasicMainFrame::startNewExamination(const QString& site, const QString& comment) {
    AppState& state = appState();
    if (!state.hasDatabase() || !state.hasSubject()) return false;
    NewExamResult result = startExamination(state, site.toStdString(), comment.toStdString());
    refreshRecordBar();
    refreshExamsWindow();
    runCommand(ShellCmd::CloseAll);
    runCommand(ShellCmd::OpenAcquisitionWindows);
    postCommand(AcqCmd::Start);
    return result.inserted;
}

// The window is created and its signals are connected only once. It is placed 24 px in from the
// top-right corner of the MDI area: with an area 1000 wide and a window 300 wide, its x offset is
// 1000 - 300 - 24 = 676. Each call refreshes it and brings it to the front.
ExamsWindow* CBasicMainFrame::showExamsWindow() {
    if (!examsWindow_) {
        examsWindow_ = new ExamsWindow(appState(), this);
        connect(examsWindow_, &ExamsWindow::examSelected, this, &CBasicMainFrame::refreshRecordBar);
        connect(examsWindow_, &ExamsWindow::selectSubjectRequested, this,
                [this] { postCommand(DbCmd::SelectSubject); });
        connect(examsWindow_, &ExamsWindow::closeAllRequested, this,
                [this] { runCommand(ShellCmd::CloseAll); });
        connect(examsWindow_, &ExamsWindow::openResult, this, [this](const QString& path) {
            if (openDocumentFile(path.toStdString())) tileVertically();
        });
        QRect area = mdiArea()->geometry();
        examsWindow_->move(mapToGlobal(area.topLeft()) +
                           QPoint(area.width() - examsWindow_->width() - 24, 24));
    }
    examsWindow_->refresh();
    examsWindow_->show();
    examsWindow_->raise();
    return examsWindow_;
}

// Does nothing until showExamsWindow has created the window.
void CBasicMainFrame::refreshExamsWindow() {
    if (examsWindow_) examsWindow_->refresh();
}

// Opens each result path of the current examination as an image window and tiles them. A missing
// open function or a failed open skips that path. The "postprocess" setting only adds a log line.
// The exams window is shown in every case, even without a database.
void CBasicMainFrame::processResults() {
    // Live video documents would be closed here.
    DocTemplate* image = app_.templates().find("ZBasicDoc");
    if (appState().hasDatabase() && image) {
        const bool postProcess = settings().getInt("settings", "postprocess", 0) != 0;
        for (const std::string& path : currentResultPaths(appState())) {
            if (!image->open) {
                logPrintf("process results: cannot open %s, images are not available yet\n", path.c_str());
                continue;
            }
            QWidget* view = image->open(path);
            if (!view) continue;
            addDocumentWindow(view, view->windowTitle());
            if (postProcess) logPrintf("post-processing of %s is not available yet\n", path.c_str());
        }
        tileVertically();
    }
    showExamsWindow();
}
