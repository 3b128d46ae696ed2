// The commands the main frame runs itself.
#include "app/CBasicApp.h"
#include "app/CBasicMainFrame.h"
#include "app/DocTemplates.h"
#include "app/RecordBar.h"
#include "app/StatusBox.h"
#include "core/acquisition/AcquisitionCommands.h"
#include "core/analysis/ImageCommands.h"
#include "core/cytoscan/CytoscanCommands.h"
#include "core/db/AppState.h"
#include "core/db/DatabaseOpen.h"
#include "core/db/DbCommands.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/WorkingDirectory.h"
#include "core/shell/AppPaths.h"
#include "core/shell/Log.h"
#include "core/shell/MemoryStatus.h"
#include "core/shell/ShellCommands.h"
#include "core/shell/UserPrompts.h"
#include "core/shell/Version.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/charts/ImageCharts.h"
#include "gui/charts/ZchartView.h"
#include "gui/cytoscan/OpenCytoscan.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/LocalRequests.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

// Stores the run, enabled and checked functions for one command id in handlers_, keyed by id, so a
// second registration of the same id replaces the first.
void CBasicMainFrame::on(int id, std::function<void()> run, std::function<bool()> enabled,
                         std::function<bool()> checked) {
    handlers_[id] = Handler{std::move(run), std::move(enabled), std::move(checked)};
}

// Reports a command that has no working code yet, both in the log and on the status bar. It always
// returns false, so a caller can return its result as "not taken".
bool CBasicMainFrame::notAvailable(int id, const char* what) {
    logPrintf("command %i: %s not available yet\n", id, what);
    showStatus(QString("%1: not available yet").arg(what));
    return false;
}

// Looks the command up to name it in the message, with the '&' mnemonic markers removed for the
// status bar. For example, a command text "&Histogram" gives "Histogram is not available for this
// window". An id with no command entry logs "unknown" and shows the bare number.
bool CBasicMainFrame::commandNotAvailable(int id) {
    const CommandInfo* info = findCommand(id);
    logPrintf("command %i (%s) is not available yet\n", id, info ? info->text : "unknown");
    showStatus(QString("%1 is not available for this window")
                   .arg(info ? QString(info->text).remove('&') : QString::number(id)));
    return false;
}

// Binds every shell-level command id to a lambda through on(). The lambdas capture this, so they
// can only run while the frame exists. Because on() overwrites by id, any id registered both by
// registerAcquisitionHandlers() and again after it keeps the later binding.
void CBasicMainFrame::registerHandlers() {
    using namespace ShellCmd;
    using namespace ImageCmd;
    using namespace DimCmd;
    using namespace DbCmd;
    // Enabled predicate for placeholder commands, keeping them greyed out.
    auto never = [] { return false; };
    // Enabled predicate for the window commands: true only while the MDI area holds at least one
    // subwindow.
    auto hasWindows = [this] { return !mdi_->subWindowList().isEmpty(); };

    on(FileOpen, [this] { openFiles(); });
    on(AppExit, [this] { close(); });
    on(
        FileClose, [this] { mdi_->closeActiveSubWindow(); }, hasWindows);
    on(CloseAll, [this] { closeAll(); });
    on(
        WindowCascade, [this] { mdi_->cascadeSubWindows(); }, hasWindows);
    on(
        WindowTileHorz, [this] { tileHorizontally(); }, hasWindows);
    on(
        WindowTileVert, [this] { tileVertically(); }, hasWindows);
    on(UserManual, [this] { openUserManual(); });
    on(Help, [this] { openUserManual(); });
    on(AppAbout, [this] { showAbout(); });

    on(
        AlwaysOnTop,
        [this] {
            // Flips the flag first so that both the action and the checked predicate read the new
            // state.
            alwaysOnTop_ = !alwaysOnTop_;
            QRect keep = geometry();
            // Changing a window flag on a shown top-level widget hides it and can move it. The
            // geometry is therefore saved before the change, put back after it, and show() is
            // called again.
            setWindowFlag(Qt::WindowStaysOnTopHint, alwaysOnTop_);
            setGeometry(keep);
            show();
        },
        {}, [this] { return alwaysOnTop_; });
    on(
        ExpertMode,
        [this] {
            // Expert mode is stored as 0 or 1. Leaving expert mode also runs SelectSubject, so the
            // user lands in subject selection with the expert toolbars hidden.
            app_.shell().expertMode = app_.shell().expertMode ? 0 : 1;
            setExpertVisibility();
            if (!app_.shell().expertMode) runCommand(SelectSubject);
        },
        {}, [this] { return app_.shell().expertMode != 0; });
    on(
        ViewToolbar,
        [this] {
            // Both toolbars follow the main toolbar's current visibility, so they are shown or
            // hidden together.
            bool show = !mainToolBar_->isVisible();
            mainToolBar_->setVisible(show);
            toolsToolBar_->setVisible(show);
        },
        {}, [this] { return mainToolBar_ && mainToolBar_->isVisible(); });
    on(
        ViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); }, {},
        [this] { return statusBar()->isVisible(); });
    on(
        Status, [this] { statusBox_->setVisible(!statusBox_->isVisible()); }, {},
        [this] { return statusBox_ && statusBox_->isVisible(); });
    // Enabled only when the record bar holder exists, so the toggle never dereferences a null
    // holder.
    on(
        RecordBarToggle, [this] { recordBarHolder_->setVisible(!recordBarHolder_->isVisible()); },
        [this] { return recordBarHolder_ != nullptr; },
        [this] { return recordBarHolder_ && recordBarHolder_->isVisible(); });
    on(
        EditButtons,
        [this] {
            // Besides the listed main-toolbar buttons, the whole tools toolbar follows this flag.
            // A button id that is missing from the toolbar is skipped, because toolbarButton
            // returns null for it.
            editButtonsShown_ = !editButtonsShown_;
            for (int id : {EditCut, EditCopy, EditPaste, Smoothing, Average, DimBrighter, Dim, ContrastUp,
                           ContrastDown, AutoAdjustDisplay, HideTrace})
                if (QAction* b = toolbarButton(mainToolBar_, id)) b->setVisible(editButtonsShown_);
            toolsToolBar_->setVisible(editButtonsShown_);
        },
        {}, [this] { return editButtonsShown_; });
    on(
        Measurement,
        [this] {
            // Only the listed ids found on the tools toolbar are shown or hidden; the group id
            // passed first is not used by setGroupVisible.
            measurementShown_ = !measurementShown_;
            setGroupVisible(Measurement,
                            {Counting, DimensionLines, Polyline, FreehandLines, FreehandArea, Polygon, Circle,
                             DimCmd::CapillaryWidth, MeasureLoops, TraceCapillaries, FindCapillaries, Voronoi,
                             HideDimensions, SwitchList},
                            measurementShown_);
        },
        {}, [this] { return measurementShown_; });
    on(
        ToolsGroup,
        [this] {
            toolsShown_ = !toolsShown_;
            setGroupVisible(ToolsGroup, {BrightnessContrast, Equalise, HighPass, Negative, Panoramic},
                            toolsShown_);
        },
        {}, [this] { return toolsShown_; });
    on(PopupMenu10017, [this] {
        // The menu is found by its exact title, "&Measure", so renaming that menu makes this
        // command do nothing. The menu pops up at the fixed screen point (100, 100).
        for (QAction* m : menuBar()->actions())
            if (m->text() == "&Measure" && m->menu()) m->menu()->popup(QPoint(100, 100));
    });
    on(PopupMenu10026, [this] {
        // Same lookup as above, for the menu titled "&Image".
        for (QAction* m : menuBar()->actions())
            if (m->text() == "&Image" && m->menu()) m->menu()->popup(QPoint(100, 100));
    });
    on(
        RecordFolderBrowse, [this] { browseRecordFolder(); }, [this] { return recordBar_ != nullptr; });

    // Subjects and examinations.
    on(SelectSubject, [this] { selectSubject(); });
    on(ViewExams, [this] { showExamsWindow(); });
    on(ProcessResults, [this] { processResults(); });

    // Acquisition (AcquisitionFrameCommands.cpp).
    registerAcquisitionHandlers();
    on(OpenAcquisitionWindows, [this] { openAcquisitionWindows(); });
    on(
        StartDvx1, [this] { notAvailable(StartDvx1, "DVX1 monitor"); }, never);
    // Reads the record bar back into the shell settings, which also writes them to the settings
    // file, before reporting that live video is unavailable.
    on(AcquisitionCommand33004, [this] {
        if (recordBar_) recordBar_->fromControls(app_.shell());
        notAvailable(AcquisitionCommand33004, "live video");
    });
    on(
        Dvx1Monitor, [] {}, never);
    on(
        Laser, [] {}, never);
    on(
        DvxSlower, [] {}, never);
    on(
        DvxFaster, [] {}, never);
    on(CytoscanCmd::Open, [this] { openCytoscan(); });
    // The chart and line-scan windows of an image.
    auto imageActive = [this] { return qobject_cast<ZBasicView*>(activeView()) != nullptr; };
    // Wraps a function that takes a ZBasicView& into a command handler. The handler does nothing
    // unless the active view really is a ZBasicView, so the chart functions never see another kind
    // of window.
    auto withImage = [this](auto open) {
        return [this, open] {
            if (auto* image = qobject_cast<ZBasicView*>(activeView())) open(*image);
        };
    };
    on(ImageCmd::GreyLevel, withImage(showGreyLevelProfile), imageActive);
    on(ImageCmd::Histogram, withImage(showHistogram), imageActive);
    on(ImageCmd::Linescan, withImage(showLineScan), imageActive);
}

// Shows or hides each member's button on the tools toolbar. Ids without a button there are
// skipped.
void CBasicMainFrame::setGroupVisible(int, const std::vector<int>& members, bool visible) {
    for (int id : members)
        if (QAction* b = toolbarButton(toolsToolBar_, id)) b->setVisible(visible);
}

// The tools toolbar needs both expert mode and the edit-buttons flag. The record bar needs expert
// mode and a nonzero fgMode, and is touched only if its holder was created.
void CBasicMainFrame::setExpertVisibility() {
    bool expert = app_.shell().expertMode != 0;
    mainToolBar_->setVisible(expert);
    toolsToolBar_->setVisible(expert && editButtonsShown_);
    if (recordBarHolder_) recordBarHolder_->setVisible(expert && app_.shell().fgMode);
}

void CBasicMainFrame::refreshRecordBar() {
    if (recordBar_) recordBar_->toControls(app_.shell());
}

void CBasicMainFrame::browseRecordFolder() {
    // A cancelled folder dialog returns nothing and leaves the recording folder as it was.
    std::optional<std::string> folder =
        userPrompts().chooseFolder("Select Recording folder", appState().recordDir);
    if (!folder) return;
    setRecordDir(appState(), *folder);
    refreshRecordBar();
}

void CBasicMainFrame::openCytoscan() {
    const std::optional<std::string> header = chooseCytoscanHeader(userPrompts(), ftpSecrets(), this);
    if (!header) return;
    if (CDidoRedView* view = openCytoscanVideo(*header)) addDocumentWindow(view, view->windowTitle());
}

void CBasicMainFrame::openFiles() {
    std::optional<std::vector<std::string>> files =
        userPrompts().chooseOpenFiles("Open", OpenFileFilter, getWorkingDirectory());
    if (!files || files->empty()) return;
    // The working directory is taken from the first chosen file only.
    saveWorkingDirectory(files->front());
    int opened = 0;
    for (const std::string& f : *files) opened += openDocumentFile(f) ? 1 : 0;
    // Tiling happens only when at least two files actually opened. For example, choosing 3 files
    // of which 2 open tiles the windows; if only 1 opens, nothing is tiled.
    if (opened > 1) tileVertically();
}

void CBasicMainFrame::closeAll() {
    QMdiSubWindow* last = nullptr;
    // Each pass takes the active subwindow or, if none is active, the last one in the list. The
    // loop stops when the list is empty.
    while (QMdiSubWindow* active = mdi_->activeSubWindow()           ? mdi_->activeSubWindow()
                                   : mdi_->subWindowList().isEmpty() ? nullptr
                                                                     : mdi_->subWindowList().last()) {
        // The same window coming back after close() means it stayed open. Breaking here keeps a
        // window that refuses to close from looping forever.
        if (active == last) break; // the window refused to close
        last = active;
        active->close();
        // Runs pending deferred deletions now, so a window closed with deleteLater has left
        // subWindowList() before the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once the window is gone from the list, last is cleared, so the comparison above only
        // matches a window that survived its close().
        if (!mdi_->subWindowList().contains(active)) last = nullptr;
    }
}

void CBasicMainFrame::openAcquisitionWindows() {
    // With a nonzero fgMode, live video is started through its command.
    if (app_.shell().fgMode) runCommand(AcqCmd::LiveVideo);
    // The "DVX1" setting defaults to 1, so the warning appears when the board is absent unless
    // that setting is 0. The status bar is hidden in every case.
    if (settings().getInt("MainWindow", "DVX1", 1) != 0 && !app_.dvx1Present())
        userPrompts().message("DVX1interface board not detected", UserPrompts::Icon::Exclamation);
    statusBar()->hide();
}

void CBasicMainFrame::openUserManual() {
    // First tries appDir followed by "help/index.html", then the executable's folder followed by
    // "/help/index.html". The message names the last path tried.
    QString manual = QString::fromStdString(appPaths().appDir) + "help/index.html";
    if (!QFileInfo::exists(manual)) manual = QCoreApplication::applicationDirPath() + "/help/index.html";
    if (!QFileInfo::exists(manual) || !QDesktopServices::openUrl(QUrl::fromLocalFile(manual))) {
        logPrintf("cannot open the user manual %s\n", manual.toUtf8().constData());
        userPrompts().message("Unable to open the user manual " + manual.toStdString(),
                              UserPrompts::Icon::Exclamation);
    }
}

void CBasicMainFrame::showAbout() {
    MemoryStatus m = readMemoryStatus();
    // Converts bytes to GB by dividing by 2^30; for example, 53687091200 bytes shows as 50.0. An
    // empty appDir falls back to ".", the current directory. Memory is shifted right by 20 bits to
    // show it in MB.
    double diskGb = double(freeDiskSpace(appPaths().appDir.empty() ? "." : appPaths().appDir)) / (1 << 30);
    QString text = QString("<h3>Orvalis %1</h3>"
                           "<p>Capillary microscopy: subjects and examinations, live video, "
                           "images, videos and their measurement.</p>"
                           "<p>Physical memory: %2 MB<br>Memory load: %3 %<br>Free disk space: %4 GB</p>")
                       .arg(VersionText)
                       .arg(m.totalPhysical >> 20)
                       .arg(m.loadPercent)
                       .arg(diskGb, 0, 'f', 1);
    QMessageBox::about(this, "About Orvalis", text);
}

bool CBasicMainFrame::handleLocalRequest(const LocalRequest& request) {
    // A freeze-and-save request is always reported as taken, whatever freezeSaveRequested does
    // with it.
    if (request.kind == LocalRequest::Kind::FreezeSave) {
        freezeSaveRequested(request.path.toStdString()); // answered 1 either way
        return true;
    }
    DocTemplate* image = app_.templates().find("ZBasicDoc");
    // Auto load needs the ZBasicDoc template and its open function; without either, the request is
    // refused.
    if (!image || !image->open) {
        logPrintf("auto load %s: images cannot be opened yet\n", request.path.toUtf8().constData());
        return false;
    }
    const std::string path = request.path.toStdString();
    bool ok = false;
    // The first request opens a new image window and remembers it. If open returns a widget that
    // is not a ZBasicView, the cast leaves autoLoadView_ null, so the next request opens yet
    // another window.
    if (!autoLoadView_) {
        // The first request opens its file as any image does; that window takes the later ones.
        QWidget* view = image->open(path);
        if (!view) return false;
        addDocumentWindow(view, view->windowTitle());
        autoLoadView_ = qobject_cast<ZBasicView*>(view);
        ok = true;
    } else {
        // Later requests load into the remembered view. Its subwindow is then restored from
        // minimised or maximised, fitted to the picture and made active.
        ok = autoLoadView_->loadRequested(path);
        for (QMdiSubWindow* sub : mdi_->subWindowList())
            if (sub->widget() == autoLoadView_) {
                sub->showNormal();
                fitPictureWindow(sub);
                mdi_->setActiveSubWindow(sub);
            }
    }
    // Brings the frame itself to the front, so the loaded image is seen even if another program
    // had focus.
    raise();
    activateWindow();
    return ok;
}

// Null until the first auto-load request has opened a ZBasicView.
ZBasicView* CBasicMainFrame::autoLoadView() const {
    return autoLoadView_.data();
}

bool CBasicMainFrame::databaseOpen() const {
    return appState().hasDatabase();
}

// The :: calls the free function that takes the AppState. Without it, the call would resolve to
// this member and call itself.
void CBasicMainFrame::closeDatabase() {
    ::closeDatabase(appState());
}
