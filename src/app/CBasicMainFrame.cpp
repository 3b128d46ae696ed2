/*
 * Builds the main window and routes every command id to whoever handles it. Menu actions are made
 * on first use and cached per id in actions_, while each toolbar keeps its own copies of the
 * buttons in buttons_; both kinds of action call runCommand. A command goes first to the active
 * view when that view is a CommandTarget that claims the id, and otherwise to the frame's own
 * handler in handlers_. updateCommandUi recomputes enabled and checked states for all of them when
 * a window is activated, when a menu opens, after each command and on a 400 ms timer. The
 * constructor only sets up the MDI area and the handlers; create() must run afterwards to build
 * the toolbars, status bar, status box and request server, and closeEvent writes the window's
 * placement back to the settings.
 */
#include "app/CBasicMainFrame.h"

#include "app/CBasicApp.h"
#include "app/ImageMenus.h"
#include "app/LocalRequestServer.h"
#include "app/RecordBar.h"
#include "app/StatusBox.h"
#include "core/acquisition/AcquisitionCommands.h"
#include "core/analysis/ImageCommands.h"
#include "core/charts/ChartCommands.h"
#include "core/cytoscan/CytoscanCommands.h"
#include "core/db/DbCommands.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/dynamic/VideoCommands.h"
#include "core/dynamic/flow/FcfCommands.h"
#include "core/linescan/LineScanCommands.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/WorkingDirectory.h"
#include "core/shell/Log.h"
#include "core/shell/ShellCommands.h"
#include "core/shell/UserPrompts.h"
#include "gui/acquisition/CDynaRecView.h"
#include "gui/acquisition/ZBasicfgView.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/image/PictureView.h"
#include "gui/shell/CommandTarget.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
// Icons are looked up next to the executable, as <icon name>.svg in this folder, so they do not
// depend on the working directory.
QString iconFolder() {
    return QCoreApplication::applicationDirPath() + "/icons/";
}

// The order here is the order of the buttons on the tools toolbar, after the Measurement group
// button; DimCmd and ImageCmd ids are mixed because they share one strip.
const std::vector<int> measurementButtons = {
    DimCmd::Counting,         DimCmd::DimensionLines,    DimCmd::Polyline,
    DimCmd::FreehandLines,    DimCmd::FreehandArea,      DimCmd::Polygon,
    DimCmd::Circle,           DimCmd::CapillaryWidth,    DimCmd::MeasureLoops,
    DimCmd::TraceCapillaries, ImageCmd::FindCapillaries, ImageCmd::Voronoi,
    DimCmd::HideDimensions,   DimCmd::SwitchList};
// These buttons follow the ToolsGroup button on the tools toolbar.
const std::vector<int> toolButtons = {ImageCmd::BrightnessContrast, ImageCmd::Equalise, ImageCmd::HighPass,
                                      ImageCmd::Negative, ShellCmd::Panoramic};
// The editing and trace buttons of the main toolbar, Cut to hide trace.
const std::vector<int> editButtons = {
    ShellCmd::EditCut,      ShellCmd::EditCopy,          ShellCmd::EditPaste, ShellCmd::Smoothing,
    ShellCmd::Average,      ShellCmd::DimBrighter,       ShellCmd::Dim,       ShellCmd::ContrastUp,
    ShellCmd::ContrastDown, ImageCmd::AutoAdjustDisplay, ShellCmd::HideTrace};
} // namespace

// registerHandlers fills handlers_ here, so commands can already be resolved before create()
// builds any widget that triggers them. Activating a sub-window refreshes the command states,
// because most of them depend on the active view.
CBasicMainFrame::CBasicMainFrame(CBasicApp& app) : app_(app) {
    setObjectName("LUMIVEX");
    setWindowTitle("Orvalis");
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdiArea");
    mdi_->setBackground(QColor(0x5a, 0x63, 0x6e));
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { updateCommandUi(); });
    registerHandlers();
}

// liveView_ is a QPointer, so it is null once the live window has been deleted.
CBasicMainFrame::~CBasicMainFrame() {
    // The windows closing with the frame must not ask it for command states.
    disconnect(mdi_, nullptr, this, nullptr);
    if (liveView_) disconnect(liveView_, nullptr, this, nullptr);
}

// Without a primary screen, a 1280x1024 area is assumed for the default size.
bool CBasicMainFrame::create() {
    // 1. Placement from the settings; no caption, covering the screen by default.
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                    : QRect(0, 0, 1280, 1024);
    SettingsStore& s = settings();
    QRect frame(s.getInt("MainWindow", "left", 0), s.getInt("MainWindow", "top", 0),
                s.getInt("MainWindow", "w", screen.width()), s.getInt("MainWindow", "h", screen.height()));
    // A saved size that is too small is replaced by the screen size but keeps the saved position.
    // For example, a saved width of 120 gives a frame as large as the screen at the saved left and
    // top.
    if (frame.width() < 200 || frame.height() < 150) frame.setSize(screen.size());
    setWindowFlag(Qt::FramelessWindowHint, true);
    setGeometry(frame);

    buildMenus();
    // 2.-5. Toolbars, and the record bar in camera mode.
    buildToolbars();
    // The record bar exists only in camera mode. It sits in a fixed toolbar so that it docks at
    // the top, and its browse button goes through runCommand like any other command.
    if (app_.shell().fgMode) {
        recordBar_ = new RecordBar(this);
        recordBarHolder_ = new QToolBar("Record bar", this);
        recordBarHolder_->setObjectName("recordBarHolder");
        recordBarHolder_->setMovable(false);
        recordBarHolder_->addWidget(recordBar_);
        addToolBar(Qt::TopToolBarArea, recordBarHolder_);
        connect(recordBar_, &RecordBar::browseRequested, this,
                [this] { runCommand(ShellCmd::RecordFolderBrowse); });
        refreshRecordBar();
    }
    // 6. Main toolbar left, tools right.
    addToolBar(Qt::LeftToolBarArea, mainToolBar_);
    addToolBar(Qt::RightToolBarArea, toolsToolBar_);
    // 7. The status box where it was last left.
    statusBox_ = new StatusBox(this);
    // The saved position is relative to the frame's top-left corner, as savePlacement writes it.
    // It is clamped to the frame size and then shifted back to screen coordinates. It defaults to
    // 100,100 inside the frame.
    QPoint saved(s.getInt("MainWindow", "statleft", 100), s.getInt("MainWindow", "stattop", 100));
    statusBox_->move(frame.topLeft() + StatusBox::clampedPosition(saved, frame.size()));
    // 8. Status bar with its two indicator panes.
    buildStatusBar();
    // 9. Requests from other programs.
    localServer_ =
        new LocalRequestServer(this, [this](const LocalRequest& r) { return handleLocalRequest(r); });
    localServer_->listen();

    // Windows opened by other windows, and the image views' readings.
    setWindowHost([this](QWidget* view, const QString& title) {
        // A view that is already hosted is shown and activated instead of being wrapped in a
        // second sub-window.
        for (QMdiSubWindow* sub : mdi_->subWindowList())
            if (sub->widget() == view) {
                sub->show();
                mdi_->setActiveSubWindow(sub);
                return;
            }
        addDocumentWindow(view, title);
    });
    setStatusPaneHost([this](int pane, const QString& text) { showStatusPane(pane, text); });

    setExpertVisibility();
    updateCommandUi();
    // The timer catches state changes that come without a command or a window activation.
    auto* uiTimer = new QTimer(this);
    connect(uiTimer, &QTimer::timeout, this, &CBasicMainFrame::updateCommandUi);
    uiTimer->start(400);
    return true;
}

// Every menu item or button with the same id shares this one cached action. An id missing from the
// command table gets the text "Command N" and no icon, shortcut or tip. The shortcut has
// application scope, so it works in whichever window of the application has focus.
QAction* CBasicMainFrame::action(int id) {
    if (auto it = actions_.find(id); it != actions_.end()) return it->second;
    const CommandInfo* info = findCommand(id);
    auto* a = new QAction(info ? QString(info->text) : QString("Command %1").arg(id), this);
    a->setData(id);
    if (info) {
        if (info->icon) a->setIcon(QIcon(iconFolder() + info->icon + ".svg"));
        if (info->shortcut) {
            a->setShortcut(QKeySequence(info->shortcut));
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        a->setCheckable(info->checkable);
        a->setStatusTip(info->tip);
    }
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    actions_[id] = a;
    return a;
}

// Returns null both when the bar has no buttons at all and when it has none for this id.
QAction* CBasicMainFrame::toolbarButton(QToolBar* bar, int id) const {
    auto b = buttons_.find(bar);
    if (b == buttons_.end()) return nullptr;
    auto it = b->second.find(id);
    return it == b->second.end() ? nullptr : it->second;
}

void CBasicMainFrame::buildMenus() {
    using namespace ShellCmd;
    using namespace ImageCmd;
    using namespace DimCmd;
    using namespace DbCmd;
    // The id 0 stands for a separator, so no command can use 0. Each menu refreshes the command
    // states just before it opens.
    auto add = [this](const QString& title, const std::vector<int>& ids) {
        QMenu* menu = menuBar()->addMenu(title);
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(action(id));
        }
        connect(menu, &QMenu::aboutToShow, this, &CBasicMainFrame::updateCommandUi);
        return menu;
    };
    QMenu* file = add("&File", {FileOpen, FileSave, FileSaveAs, ExportFile, 0, FilePrint, FilePrintPreview, 0,
                                CytoscanCmd::Open, 0, FileClose, CloseAll, 0});
    // The list is rebuilt each time the menu opens, numbered from 1 with a keyboard mnemonic, for
    // example "&1 <path>". Each action captures its own copy of the path. An empty list shows a
    // single disabled "(none)" item.
    recentMenu_ = file->addMenu("Recent &Files");
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] {
        recentMenu_->clear();
        int n = 1;
        for (const std::string& path : app_.recentFiles().files()) {
            QAction* a = recentMenu_->addAction(QString("&%1 %2").arg(n++).arg(QString::fromStdString(path)));
            connect(a, &QAction::triggered, this, [this, path] { openDocumentFile(path); });
        }
        if (app_.recentFiles().files().empty()) recentMenu_->addAction("(none)")->setEnabled(false);
    });
    file->addSeparator();
    // Exit is added after the Recent Files submenu, following the trailing separator of the list
    // above.
    file->addAction(action(AppExit));
    add("&Edit", {EditCut, EditCopy, EditPaste});
    add("&Subject", {SelectSubject, ViewExams, ProcessResults});
    add("&Acquisition", {OpenAcquisitionWindows, AcqCmd::LiveVideo, 0, AcqCmd::Start,
                         AcqCmd::StartPauseCamera, AcqCmd::Stop, 0, AcqCmd::SaveImage, AcqCmd::RecordSequence,
                         AcqCmd::Trigger, AcqCmd::ImageSequence, 0, Dvx1Monitor, Laser});
    // The Camera menu is added only in camera mode, matching the record bar.
    if (app_.shell().fgMode) add("&Camera", cameraMenu());
    add("&Image", {Smoothing, Average, DimBrighter, Dim, ContrastUp, ContrastDown, AutoAdjustDisplay, 0,
                   BrightnessContrast, Equalise, HighPass, Negative, Panoramic});
    add("&Measure", {Counting, DimensionLines, Polyline, FreehandLines, FreehandArea, Polygon, Circle,
                     DimCmd::CapillaryWidth, MeasureLoops, TraceCapillaries, FindCapillaries, Voronoi, 0,
                     HideDimensions, SwitchList});
    // The movement-correction and velocity items are appended after the ids that videoMenu
    // returns.
    std::vector<int> videoItems = videoMenu();
    // The toolbar's FCF button (Fcf) starts the same run as "Calculate &FCF", already listed.
    videoItems.insert(videoItems.end(),
                      {0, AutoMovementCorrection, EditAmcRegions, ManualCorrection, 0, Velocity, FlyingSpot});
    add("Vi&deo", videoItems);
    add("F&CF", fcfMenu());
    add("C&hart", chartMenu());
    add("&Linescan", lineScanMenu());
    add("&View", {ViewToolbar,
                  ViewStatusBar,
                  Status,
                  RecordBarToggle,
                  EditButtons,
                  0,
                  Measurement,
                  ToolsGroup,
                  0,
                  ZoomIn,
                  ZoomOut,
                  Origin,
                  Crosshair,
                  Pan,
                  RoiTool,
                  RoundRoi,
                  GridToggle,
                  TimedSave,
                  DustMaskFilter,
                  0,
                  AlwaysOnTop,
                  ExpertMode});
    // The image menus come between View and Window.
    addImageMenus(*this, menuBar());
    add("&Window", {WindowCascade, WindowTileHorz, WindowTileVert});
    add("&Help", {UserManual, AppAbout});
}

void CBasicMainFrame::addStrip(QToolBar* bar, const std::vector<int>& ids) {
    for (int id : ids) {
        QAction* menuAction = action(id);
        // A toolbar button is a separate action that copies the menu action's icon, checkability
        // and tip, with the mnemonic '&' removed from the text. It carries no shortcut, because
        // two actions with the same shortcut would make the key ambiguous in Qt.
        auto* button = new QAction(menuAction->icon(), menuAction->text().remove('&'), bar);
        button->setCheckable(menuAction->isCheckable());
        button->setStatusTip(menuAction->statusTip());
        button->setData(id);
        connect(button, &QAction::triggered, this, [this, id] { runCommand(id); });
        bar->addAction(button);
        // Recording each button in buttons_ is what lets updateCommandUi enable and check it.
        buttons_[bar][id] = button;
    }
}

void CBasicMainFrame::buildToolbars() {
    using namespace ShellCmd;
    using namespace ImageCmd;
    using namespace DimCmd;
    using namespace DbCmd;
    mainToolBar_ = new QToolBar("Main", this);
    mainToolBar_->setObjectName("mainToolBar");
    mainToolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    mainToolBar_->setIconSize(QSize(24, 24));
    addStrip(mainToolBar_, {FileOpen, FileSave, EditCut, EditCopy, EditPaste, Smoothing, Average, DimBrighter,
                            Dim, ContrastUp, ContrastDown, AutoAdjustDisplay, HideTrace});
    // The speed buttons are added only when the DVX1 card was found at start-up.
    if (app_.dvx1Present()) addStrip(mainToolBar_, {DvxSlower, DvxFaster});

    toolsToolBar_ = new QToolBar("Tools", this);
    toolsToolBar_->setObjectName("toolsToolBar");
    toolsToolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolsToolBar_->setIconSize(QSize(24, 24));
    addStrip(toolsToolBar_, {Origin, Crosshair, Pan, ZoomIn, ZoomOut, RoiTool, RoundRoi, GridToggle,
                             TimedSave, DustMaskFilter});
    // Each group button (Measurement, ToolsGroup) is placed directly before the buttons of its
    // group.
    toolsToolBar_->addSeparator();
    addStrip(toolsToolBar_, {Measurement});
    addStrip(toolsToolBar_, measurementButtons);
    toolsToolBar_->addSeparator();
    addStrip(toolsToolBar_, {ToolsGroup});
    addStrip(toolsToolBar_, toolButtons);

    mainToolBar_->addSeparator();
    // In camera mode, the camera and recording buttons come before the playback buttons.
    if (app_.shell().fgMode) {
        addStrip(mainToolBar_, {AcqCmd::StartPauseCamera, AcqCmd::RecordSequence});
        mainToolBar_->addSeparator();
    }
    addStrip(mainToolBar_, {Play, StepBack, StepForward, Loop});
    mainToolBar_->addSeparator();
    addStrip(mainToolBar_,
             {AutoMovementCorrection, EditAmcRegions, ManualCorrection, Fcf, Velocity, FlyingSpot});
}

void CBasicMainFrame::buildStatusBar() {
    // The readings of the image windows, in pane order after the message pane:
    // panes 1 and 2 are the two indicator panes, the others show while they have a text.
    indicator1_ = new QLabel("------------", this);
    indicator2_ = new QLabel("--------", this);
    indicator1_->setObjectName("indicator1");
    indicator2_->setObjectName("indicator2");
    // Widths for the usual readings, so that the bar does not jump as the mouse moves.
    const char* const samples[] = {"pos=00000,00000",  "pixel=000",  "size=0000.0x0000.0",
                                   "focus=000.0",      "",           "",
                                   "mag=0.000, 0.000", "zoom=0000%", ""};
    // All nine panes are permanent widgets. Each one's minimum width is the width of its sample
    // text plus 8 pixels, so an empty sample gives 8 pixels. Every pane except the indicators
    // stays hidden until it gets a text.
    for (int i = 0; i < int(statusPanes_.size()); ++i) {
        QLabel* pane = i == 1 ? indicator1_ : i == 2 ? indicator2_ : new QLabel(this);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(samples[i]) + 8);
        if (i != 1 && i != 2) {
            pane->setObjectName(QString("statusPane%1").arg(i));
            pane->hide();
        }
        pane->setTextFormat(Qt::PlainText);
        statusPanes_[size_t(i)] = pane;
        statusBar()->addPermanentWidget(pane);
    }
    statusBar()->showMessage("Ready");
}

// Any index outside 0..8 gives null.
QLabel* CBasicMainFrame::statusPane(int index) const {
    return index >= 0 && index < int(statusPanes_.size()) ? statusPanes_[size_t(index)] : nullptr;
}

void CBasicMainFrame::showStatusPane(int index, const QString& text) {
    // The status box receives every index, even one that has no status-bar pane.
    if (statusBox_) statusBox_->setLine(index, text);
    QLabel* pane = statusPane(index);
    if (!pane) return;
    pane->setText(text);
    // Only the non-indicator panes hide when their text becomes empty.
    if (pane != indicator1_ && pane != indicator2_) pane->setVisible(!text.isEmpty());
}

// The message is cleared after 8 seconds. The "Ready" message set in buildStatusBar has no
// timeout.
void CBasicMainFrame::showStatus(const QString& text) {
    statusBar()->showMessage(text, 8000);
}

QWidget* CBasicMainFrame::activeView() const {
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    if (!sub) {
        // Offscreen and unfocused runs have no active window; take the top one.
        QList<QMdiSubWindow*> list = mdi_->subWindowList(QMdiArea::StackingOrder);
        // The last window in stacking order is the topmost one.
        if (!list.isEmpty()) sub = list.last();
    }
    return sub ? sub->widget() : nullptr;
}

// A view's answer wins only when its commandState returns true; otherwise the frame's handler
// decides. A handler without an enabled predicate counts as enabled, and one without a checked
// predicate as unchecked. An id with neither a view answer nor a handler gives handled false and
// enabled false, so its action is greyed out.
CBasicMainFrame::CommandUi CBasicMainFrame::commandUi(int id) {
    CommandUi ui;
    if (auto* target = dynamic_cast<CommandTarget*>(activeView())) {
        if (target->commandState(id, ui.enabled, ui.checked)) {
            ui.handled = true;
            return ui;
        }
    }
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return ui;
    ui.handled = true;
    ui.enabled = it->second.enabled ? it->second.enabled() : true;
    ui.checked = it->second.checked ? it->second.checked() : false;
    return ui;
}

void CBasicMainFrame::updateCommandUi() {
    auto apply = [](QAction* a, const CommandUi& ui) {
        a->setEnabled(ui.enabled);
        if (a->isCheckable()) a->setChecked(ui.checked);
    };
    // seen keeps each id's state, so a button that shares an id with a menu action does not query
    // the view a second time. Only checkable actions take the checked state.
    std::map<int, CommandUi> seen;
    for (auto& [id, a] : actions_) apply(a, seen[id] = commandUi(id));
    for (auto& [bar, buttons] : buttons_)
        for (auto& [id, b] : buttons) apply(b, seen.count(id) ? seen[id] : commandUi(id));
}

// A view that claims the id decides alone: when it reports the command as disabled, the result is
// false and the frame's handler is not tried. With no view claim and no handler,
// commandNotAvailable reports the id. A frame handler whose enabled predicate returns false gives
// false with no message.
bool CBasicMainFrame::runCommand(int id) {
    if (auto* target = dynamic_cast<CommandTarget*>(activeView())) {
        bool enabled = false, checked = false;
        if (target->commandState(id, enabled, checked)) {
            bool done = enabled && target->onCommand(id);
            updateCommandUi();
            return done;
        }
    }
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return commandNotAvailable(id);
    if (it->second.enabled && !it->second.enabled()) return false;
    it->second.run();
    updateCommandUi();
    return true;
}

void CBasicMainFrame::postCommand(int id) {
    // The zero-delay timer runs the command after the current event is handled. With this frame as
    // the context object, the call is dropped if the frame is destroyed first.
    QTimer::singleShot(0, this, [this, id] { runCommand(id); });
}

void CBasicMainFrame::postBatchCommand(int id) {
    QTimer::singleShot(0, this, [this, id] {
        if (!runCommand(id)) {
            // In batch mode a command that does not run closes the frame, so the run ends instead
            // of waiting.
            logPrintf("batch command %i did not run: closing\n", id);
            close();
        }
    });
}

QMdiSubWindow* CBasicMainFrame::addDocumentWindow(QWidget* view, const QString& title) {
    // Both the view and its sub-window delete themselves on close. An empty title keeps the view's
    // own title. The window is fitted before it is shown, and activating it fires
    // subWindowActivated, which refreshes the command states.
    view->setAttribute(Qt::WA_DeleteOnClose);
    if (!title.isEmpty()) view->setWindowTitle(title);
    QMdiSubWindow* sub = mdi_->addSubWindow(view);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(QApplication::windowIcon());
    fitPictureWindow(sub);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    return sub;
}

void CBasicMainFrame::fitPictureWindow(QMdiSubWindow* sub) {
    // A picture takes the upper half at most: results tables fill the lower half.
    QWidget* view = sub->widget();
    // Only picture and analysis views are resized; other windows keep the size the MDI area gives
    // them.
    if (!qobject_cast<PictureView*>(view) && !qobject_cast<ZBasicView*>(view)) return;
    // Example: a 1600x1000 viewport gives a 1600x500 room. A 1280x1024 picture with a 10x30 frame
    // is scaled into 1590x470, which gives 587x470, so the window becomes 597x500. A picture that
    // already fits would be scaled up, so it keeps its own size instead; pictures are never
    // enlarged.
    QSize room(mdi_->viewport()->width(), mdi_->viewport()->height() / 2);
    QSize frameExtra = sub->sizeHint() - view->sizeHint();
    QSize fitted = view->sizeHint().scaled(room - frameExtra, Qt::KeepAspectRatio);
    // Before the frame is shown the area has no size yet: keep the window's own.
    if (room.height() > 100 && fitted.width() < view->sizeHint().width())
        sub->resize(fitted + frameExtra);
    else
        sub->resize(view->sizeHint() + frameExtra);
    sub->move(0, 0);
}

QWidget* CBasicMainFrame::newDocument(DocTemplate& tmpl) {
    // notAvailable is called with id 0, because there is no single command to name here.
    if (!tmpl.open) {
        notAvailable(0, (tmpl.documentClass + " documents").c_str());
        return nullptr;
    }
    // An empty path asks the template for a new document. A null view adds no window, and null is
    // returned.
    QWidget* view = tmpl.open({});
    if (view) addDocumentWindow(view, view->windowTitle());
    return view;
}

// There are three ways to fail, each reported differently: an unknown extension gets a message
// box, a type with no opener gets a log line and a status message, and a failed open is left to
// the opener. Only files that open successfully are added to the recent files.
bool CBasicMainFrame::openDocumentFile(const std::string& path) {
    DocTemplate* tmpl = app_.templates().forFile(path);
    if (!tmpl) {
        logPrintf("no document type for %s\n", path.c_str());
        userPrompts().message("Unable to open " + path + ": Orvalis does not know this kind of file.",
                              UserPrompts::Icon::Exclamation);
        return false;
    }
    if (!tmpl->open) {
        logPrintf("%s: %s documents are not available yet\n", path.c_str(), tmpl->documentClass.c_str());
        showStatus(QString("%1 documents cannot be opened yet")
                       .arg(QString::fromStdString(tmpl->field(DocTemplate::DocName))));
        return false;
    }
    QWidget* view = tmpl->open(path);
    if (!view) return false;
    addDocumentWindow(view, view->windowTitle().isEmpty() ? QFileInfo(QString::fromStdString(path)).fileName()
                                                          : view->windowTitle());
    app_.recentFiles().add(path);
    return true;
}

// Qt::Horizontal places the windows side by side, so each one is a vertical strip.
void CBasicMainFrame::tileVertically() {
    tile(Qt::Horizontal);
}

void CBasicMainFrame::tileHorizontally() {
    tile(Qt::Vertical);
}

// Side by side (Qt::Horizontal) or one above the other (Qt::Vertical), in equal shares of the area.
void CBasicMainFrame::tile(Qt::Orientation direction) {
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->isVisible() && !w->isMinimized()) list << w;
    if (list.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = int(list.size());
    const bool across = direction == Qt::Horizontal;
    const int length = across ? area.width() : area.height();
    for (int i = 0; i < n; ++i) {
        // Integer shares leave no gaps: a width of 1000 with 3 windows gives 0-333, 333-666 and
        // 666-1000. showNormal comes first, so that a maximised window accepts the new geometry.
        const int from = length * i / n, to = length * (i + 1) / n;
        list[i]->showNormal();
        if (across)
            list[i]->setGeometry(from, 0, to - from, area.height());
        else
            list[i]->setGeometry(0, from, area.width(), to - from);
    }
}

void CBasicMainFrame::savePlacement() {
    SettingsStore& s = settings();
    QRect r = geometry();
    s.setInt("MainWindow", "left", r.left());
    s.setInt("MainWindow", "top", r.top());
    s.setInt("MainWindow", "w", r.width());
    s.setInt("MainWindow", "h", r.height());
    if (statusBox_) {
        // The status box is stored relative to the frame, which is the form create() reads back.
        QPoint p = statusBox_->pos() - r.topLeft();
        s.setInt("MainWindow", "statleft", p.x());
        s.setInt("MainWindow", "stattop", p.y());
    }
    s.setInt("MainWindow", "DVX1", 0); // no DVX1 monitor can be open without its card
    // Records whether a live video window was open at the end of the run.
    s.setInt("MainWindow", "fg", liveView_ ? 1 : 0);
}

void CBasicMainFrame::closeEvent(QCloseEvent* event) {
    // A window can refuse to close. If any remain open, the frame's close is ignored and nothing
    // is saved.
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // The geometry of a minimised window is not written, so the last normal placement stays in the
    // settings.
    if (!isMinimized()) savePlacement();
    if (statusBox_) statusBox_->close();
    event->accept();
}

void CBasicMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted. Non-local URLs are filtered out only on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CBasicMainFrame::dropEvent(QDropEvent* event) {
    // Each local file is opened separately, so one file that fails does not stop the others and
    // reports its own failure.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) openDocumentFile(url.toLocalFile().toStdString());
}
