// Start-up, the main frame it builds, the command line and the end of the run.
#include "GuiTestSupport.h"
#include "support/ProcessStateGuard.h"

#include "app/CBasicApp.h"
#include "app/CBasicMainFrame.h"
#include "app/RecordBar.h"
#include "app/StatusBox.h"
#include "core/acquisition/AcquisitionCommands.h"
#include "core/analysis/ImageCommands.h"
#include "core/db/AppState.h"
#include "core/db/CResultDoc.h"
#include "core/db/DatabaseOpen.h"
#include "core/db/DbCommands.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/image/CZRimage.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/db/CResultView.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/LocalRequests.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <optional>

namespace {
std::vector<int> buttonIds(QToolBar* bar) {
    std::vector<int> ids;
    for (QAction* a : bar->actions())
        if (!a->isSeparator()) ids.push_back(a->data().toInt());
    return ids;
}

// Saves a one-row results table with three columns at the given path, for tests that then open it.
// A failing QVERIFY here returns only from this helper, so the caller keeps running, but QTest
// still records the failure.
void writeResults(const std::string& path) {
    CResultDoc doc;
    doc.quiet = true;
    doc.OnNewDocument();
    const ColumnDefinition defs[] = {
        {0, 0, "file", 12, 0, 0}, {1, 0, "label", 8, 0, 0}, {2, 0, "density", 9, 7, 2}};
    doc.setColumns(3, defs);
    // The first two cells are text and the braces hold the single number for the density column.
    doc.addRow({"a.cs1", "first", {12.346}});
    QVERIFY(doc.OnSaveDocument(path));
}
} // namespace

// QTest calls init before and cleanup after every test function, so each test runs inside its own
// ProcessStateGuard, created fresh and destroyed before the next test starts.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // emplace builds a new guard for this test; holding it in an optional lets cleanup end it long
    // before the test object itself is destroyed.
    void init() { guard_.emplace(); }
    void cleanup() { guard_.reset(); }

    // With no settings file present, InitInstance seeds orvalis.ini with expertmode=1, creates the
    // database in the folder the prompt returns and writes a start record to the log. ExitInstance
    // then adds an end record and writes the current expert mode back.
    void startupSeedsSettingsAndWritesTheLog() {
        ProgramHome home;
        // The data folder must exist before start-up because the scripted folder prompt hands it
        // back as the chosen folder.
        QDir().mkpath(home.file("data"));
        ScriptedPrompts prompts;
        prompts.folder = home.path("data");
        {
            CBasicApp app(&prompts);
            QVERIFY(app.InitInstance({}));
            QVERIFY(QFile::exists(home.file("orvalis.ini")));
            QCOMPARE(settings().getInt("Settings", "expertmode", -1), 1);

            const QString log = readText(home.file("orvalis.log"));
            // The log begins with three newlines and then the start marker; the whole log goes
            // into the failure message.
            QVERIFY2(log.startsWith("\n\n\n****  start:"), qPrintable(log));
            QVERIFY(log.contains("4-54-0-0 build:May 24 2022 13:57:44\n" + home.file("orvalis.ini") + "\n"));
            QVERIFY(log.contains("physical "));
            // The database file tarn.db is created inside the chosen data folder, and its path is
            // logged.
            QVERIFY(log.contains("opening db=" + home.file("data/tarn.db")));
            QVERIFY(log.endsWith("initinst ok\n"));
            // The first folder prompt's title ends with "currently " and nothing after it, since
            // no folder was set before.
            QCOMPARE(prompts.folderTitles.at(0), std::string("Open or create a new data folder\ncurrently "));
            QVERIFY(QFile::exists(home.file("data/tarn.db")));
            QVERIFY2(app.mainFrame()->databaseOpen(), qPrintable(log));
            // Setting expert mode to 0 before ExitInstance shows that the shell's current value,
            // not the seeded 1, is what gets saved, as the check after the block confirms.
            app.shell().expertMode = 0;
            app.ExitInstance();
        }
        QVERIFY(readText(home.file("orvalis.log")).contains("end:"));
        QVERIFY(readText(home.file("orvalis.ini")).contains("expertmode=0"));
    }

    // A settings file written before start-up sets the colour weights and the display levels.
    // Start-up reads them into rgbWeights and displayAdjustment.
    void startupAppliesTheColourWeightsAndDisplayLevels() {
        ProgramHome home;
        QDir().mkpath(home.file("data"));
        QFile ini(home.file("orvalis.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nred=0.5\ngreen=0.25\nblue=0.25\nadjustpaldark=60.7\nadjustpallight=200\n");
        ini.close();
        ScriptedPrompts prompts;
        prompts.folder = home.path("data");
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        QCOMPARE(rgbWeights().red, 0.5);
        QCOMPARE(rgbWeights().blue, 0.25);
        // The stored 60.7 comes back as 60, so the dark level is kept as a whole number and the
        // fraction is dropped.
        QCOMPARE(displayAdjustment().dark, 60);
        QCOMPARE(displayAdjustment().light, 200);
        app.ExitInstance();
    }

    // In the default start with no camera mode, this checks the order of the command ids on both
    // toolbars, where they dock, the status indicators and the box, and how a command with no
    // target behaves. It also checks how group buttons toggle their group.
    void mainFrameHasTheToolbarsPanesAndBoxes() {
        ProgramHome home;
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        CBasicMainFrame* frame = app.mainFrame();
        using namespace ShellCmd;
        using namespace ImageCmd;
        using namespace DimCmd;
        using namespace DbCmd;
        // The expected main toolbar in order. buttonIds drops separators, so only the order of the
        // commands counts, not how they are grouped.
        const std::vector<int> mainIds = {FileOpen,
                                          FileSave,
                                          EditCut,
                                          EditCopy,
                                          EditPaste,
                                          Smoothing,
                                          Average,
                                          DimBrighter,
                                          Dim,
                                          ContrastUp,
                                          ContrastDown,
                                          AutoAdjustDisplay,
                                          HideTrace,
                                          Play,
                                          StepBack,
                                          StepForward,
                                          Loop,
                                          AutoMovementCorrection,
                                          EditAmcRegions,
                                          ManualCorrection,
                                          Fcf,
                                          Velocity,
                                          FlyingSpot};
        QCOMPARE(buttonIds(frame->mainToolBar()), mainIds);
        const std::vector<int> toolIds = {Origin,
                                          Crosshair,
                                          Pan,
                                          ZoomIn,
                                          ZoomOut,
                                          RoiTool,
                                          RoundRoi,
                                          GridToggle,
                                          TimedSave,
                                          DustMaskFilter,
                                          Measurement,
                                          Counting,
                                          DimensionLines,
                                          Polyline,
                                          FreehandLines,
                                          FreehandArea,
                                          Polygon,
                                          Circle,
                                          DimCmd::CapillaryWidth,
                                          MeasureLoops,
                                          TraceCapillaries,
                                          FindCapillaries,
                                          Voronoi,
                                          HideDimensions,
                                          SwitchList,
                                          ToolsGroup,
                                          BrightnessContrast,
                                          Equalise,
                                          HighPass,
                                          Negative,
                                          Panoramic};
        QCOMPARE(buttonIds(frame->toolsToolBar()), toolIds);
        // The main toolbar docks on the left and the tools toolbar on the right.
        QCOMPARE(frame->toolBarArea(frame->mainToolBar()), Qt::LeftToolBarArea);
        QCOMPARE(frame->toolBarArea(frame->toolsToolBar()), Qt::RightToolBarArea);
        QVERIFY(frame->recordBar() == nullptr); // camera mode is off by default
        // Both indicators start as dash placeholders, one of twelve dashes and one of eight.
        QCOMPARE(frame->findChild<QLabel*>("indicator1")->text(), QString("------------"));
        QCOMPARE(frame->findChild<QLabel*>("indicator2")->text(), QString("--------"));
        QVERIFY(frame->statusBox());
        // The status box holds exactly nine labels.
        QCOMPARE(frame->statusBox()->findChildren<QLabel*>().size(), 9);

        // Without its interface card the DVX1 commands are off.
        for (int id : {Dvx1Monitor, Laser, DvxSlower, DvxFaster}) QVERIFY(!frame->commandUi(id).enabled);
        // A view command with no view to take it logs and does nothing.
        QVERIFY(!frame->runCommand(Smoothing));
        // A refused command is logged as "command <id> (<menu text>) is not available yet", with
        // the menu text keeping its & mnemonic.
        QVERIFY(readText(home.file("orvalis.log"))
                    .contains(QString("command %1 (&Smoothing) is not available yet\n").arg(Smoothing)));

        // Group buttons hide and show their groups.
        QAction* counting = frame->toolbarButton(frame->toolsToolBar(), Counting);
        QVERIFY(counting->isVisible());
        // Measurement works as the group button for Counting: the first run hides it, the second
        // shows it again, and runCommand returns true each time.
        QVERIFY(frame->runCommand(Measurement));
        QVERIFY(!counting->isVisible());
        QVERIFY(frame->runCommand(Measurement));
        QVERIFY(counting->isVisible());
    }

    // A settings file with fgmode=1 turns on camera mode. The frame then gets a record bar, and
    // two camera buttons appear in the main toolbar. The record bar takes its base name and
    // trigger choice from the file.
    void cameraModeAddsTheRecordBarAndCameraButtons() {
        ProgramHome home;
        // An existing settings file is used as it is: nothing is seeded over it.
        QFile ini(home.file("orvalis.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // basename=nail fills the base name edit, and triggermovie=1 selects the video trigger.
        ini.write("[Settings]\nfgmode=1\n[directories]\nbasename=nail\n[Dynamic settings]\ntriggermovie=1\n");
        ini.close();
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        CBasicMainFrame* frame = app.mainFrame();
        QVERIFY(frame->recordBar());
        std::vector<int> ids = buttonIds(frame->mainToolBar());
        // With camera mode on, positions 13 and 14 hold the two camera commands. In the default
        // list those positions hold Play and StepBack.
        QCOMPARE(ids.at(13), int(AcqCmd::StartPauseCamera));
        QCOMPARE(ids.at(14), int(AcqCmd::RecordSequence));
        QCOMPARE(frame->recordBar()->findChild<QLineEdit*>("baseName")->text(), QString("nail"));
        QVERIFY(frame->recordBar()->findChild<QRadioButton*>("triggerVideo")->isChecked());
        QVERIFY(!readText(home.file("orvalis.ini")).contains("expertmode")); // not seeded

        // The record bar writes its controls back at once.
        frame->recordBar()->findChild<QLineEdit*>("baseName")->setText("fold");
        frame->recordBar()->findChild<QRadioButton*>("triggerImage")->setChecked(true);
        // fromControls reads the edited controls through the shell into settings. Checking
        // triggerImage stores triggermovie as 0.
        frame->recordBar()->fromControls(app.shell());
        QCOMPARE(settings().getString("directories", "basename", ""), std::string("fold"));
        QCOMPARE(settings().getInt("Dynamic settings", "triggermovie", -1), 0);
    }

    // Each axis of a saved status box position is checked on its own against the frame size. For
    // example, (5000, 80) in 1280 x 1024 keeps y = 80 but resets x to 0, and (100, 100) stays as
    // it is.
    void statusBoxPositionOutsideTheFrameFallsBackToZero() {
        const struct {
            QPoint saved;
            QPoint expected;
        } cases[] = {
            {{100, 100}, {100, 100}}, {{5000, 80}, {0, 80}}, {{80, 5000}, {80, 0}}, {{5000, 5000}, {0, 0}}};
        for (const auto& c : cases)
            QCOMPARE(StatusBox::clampedPosition(c.saved, QSize(1280, 1024)), c.expected);
    }

    // Closing the main frame writes its placement to the MainWindow section: left 10, width 900
    // and height 700 from the geometry set here. In this default start, fg is stored as 0.
    void closingSavesThePlacement() {
        ProgramHome home;
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        app.mainFrame()->setGeometry(10, 20, 900, 700);
        // close returns true when the frame accepts the close, which is when the placement is
        // saved.
        QVERIFY(app.mainFrame()->close());
        QCOMPARE(settings().getInt("MainWindow", "left", -1), 10);
        QCOMPARE(settings().getInt("MainWindow", "w", -1), 900);
        QCOMPARE(settings().getInt("MainWindow", "h", -1), 700);
        QCOMPARE(settings().getInt("MainWindow", "fg", -1), 0);
    }

    // A bare file name on the command line, with no switch, opens that file in one window.
    // batchMode stays 0, the argument is logged and the file goes to the front of the recent files
    // list.
    void commandLineOpensAFile() {
        ProgramHome home;
        writeResults(home.path("table.rst"));
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({home.file("table.rst")}));
        QCOMPARE(app.batchMode, 0);
        QList<QMdiSubWindow*> windows = app.mainFrame()->mdiArea()->subWindowList();
        QCOMPARE(windows.size(), 1);
        // qobject_cast yields null unless the window's widget really is a CResultView, so the next
        // check also checks the view type.
        auto* view = qobject_cast<CResultView*>(windows.front()->widget());
        QVERIFY(view);
        QCOMPARE(view->document().rows.size(), size_t(1));
        // The window title is the file name without its folder.
        QCOMPARE(view->windowTitle(), QString("table.rst"));
        QVERIFY(
            readText(home.file("orvalis.log")).contains("command line: " + home.file("table.rst") + "\n"));
        QCOMPARE(app.recentFiles().files().front(), home.path("table.rst"));
    }

    // A file with an extension no document type takes makes openDocumentFile return false. It also
    // sends a message starting "Unable to open" through the prompts.
    void unknownFileTypeIsReported() {
        ProgramHome home;
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        QVERIFY(!app.mainFrame()->openDocumentFile(home.path("notes.xyz")));
        QVERIFY(!prompts.messages.empty());
        QVERIFY(QString::fromStdString(prompts.messages.back()).startsWith("Unable to open"));
    }

    // A 64 x 48 grey picture with pixel (10, 20) set to 200 is saved as a bitmap and opened. It
    // must come back as an image view with the same size and pixel. A file too short to be a
    // bitmap and a file that does not exist both fail and add no window.
    void picturesOpenAsImageDocuments() {
        ProgramHome home;
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        CZRimage picture(64, 48, 0, FieldMode::Frame, ColourSet::Grey);
        picture.setPixel(10, 20, 200);
        QVERIFY(picture.save(home.path("p.bmp")));
        CBasicMainFrame* frame = app.mainFrame();
        QVERIFY(frame->openDocumentFile(home.path("p.bmp")));
        auto* view = qobject_cast<ZBasicView*>(frame->mdiArea()->subWindowList().front()->widget());
        QVERIFY(view);
        QCOMPARE(view->displayImage().size(), QSize(64, 48));
        QCOMPARE(view->document().GetImage()->getPixel(10, 20), uint8_t(200));

        QFile broken(home.file("broken.bmp"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Only a few bytes are written, not a complete bitmap, so reading it must fail.
        broken.write("BM\x10\x00garbage");
        broken.close();
        QVERIFY(!frame->openDocumentFile(home.path("broken.bmp")));
        QVERIFY(!frame->openDocumentFile(home.path("exam.cs1")));
        // Both failed opens leave the window count at the one picture window.
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
    }

    // Moving the mouse over pixel (10, 20) of an open picture fills status panes 0, 1, 2, 6 and 7
    // with readings. The status bar and the status box show the same text.
    void imageReadingsShowOnTheStatusBar() {
        ProgramHome home;
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        CZRimage picture(64, 48, 0, FieldMode::Frame, ColourSet::Grey);
        picture.setPixel(10, 20, 200);
        QVERIFY(picture.save(home.path("p.bmp")));
        CBasicMainFrame* frame = app.mainFrame();
        // The frame is shown before the mouse move so the move reaches the view and the panes'
        // visibility within the frame can be checked.
        frame->show();
        QVERIFY(frame->openDocumentFile(home.path("p.bmp")));
        auto* view = qobject_cast<ZBasicView*>(frame->mdiArea()->subWindowList().front()->widget());
        QVERIFY(view);
        // viewportPoint turns image coordinates into viewport coordinates, so the cursor lands on
        // the pixel that was set to 200.
        QTest::mouseMove(view->viewport(), view->viewportPoint({10, 20}));
        // The expected texts pad numbers to a fixed width. For example, pos shows 10 as "   10" in
        // five characters, and size shows 64 as " 64.0" with one decimal.
        const std::pair<int, QString> shown[] = {{0, "pos=   10,   20"},
                                                 {1, "pixel=200"},
                                                 {2, "size= 64.0x 48.0"},
                                                 {6, "mag=1.000, 1.000"},
                                                 {7, "zoom= 100%"}};
        for (const auto& [pane, text] : shown) {
            QCOMPARE(frame->statusPane(pane)->text(), text);
            QVERIFY(frame->statusPane(pane)->isVisibleTo(frame));
            QVERIFY(frame->statusBar()->isAncestorOf(frame->statusPane(pane)));
            // The status box still shows them to those who open it.
            QCOMPARE(frame->statusBox()->line(pane), text);
        }
        // Panes without a reading take no room.
        QVERIFY(!frame->statusPane(3)->isVisibleTo(frame));
    }

    // Auto-load requests reuse a single view. The second request loads b.bmp into the same window
    // and renames it "b" instead of adding a window. Only after the user closes that window does a
    // request make a new one.
    void autoLoadRequestsShareOneWindow() {
        ProgramHome home;
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        CBasicMainFrame* frame = app.mainFrame();
        // Two blank pictures 24 high, 32 and 40 wide, so the loaded width shows which file is in
        // the view.
        for (auto [name, width] : {std::pair{"a.bmp", 32}, {"b.bmp", 40}}) {
            CZRimage picture(width, 24, 0, FieldMode::Frame, ColourSet::Grey);
            QVERIFY(picture.save(home.path(name)));
        }
        QVERIFY(frame->handleLocalRequest({LocalRequest::Kind::AutoLoad, home.file("a.bmp")}));
        ZBasicView* view = frame->autoLoadView();
        QVERIFY(view);
        QCOMPARE(view->document().GetImage()->width, 32);
        QVERIFY(frame->handleLocalRequest({LocalRequest::Kind::AutoLoad, home.file("b.bmp")}));
        // The same view pointer comes back, so the view was reused rather than replaced.
        QCOMPARE(frame->autoLoadView(), view);
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(view->document().GetImage()->width, 40);
        QCOMPARE(view->document().GetTitle(), std::string("b"));

        // Once the user closed it, the next request makes a new one.
        frame->mdiArea()->closeAllSubWindows();
        // QTRY_VERIFY keeps processing events until the view is gone or the wait runs out, giving
        // the closed window time to be removed.
        QTRY_VERIFY(!frame->autoLoadView());
        QVERIFY(frame->handleLocalRequest({LocalRequest::Kind::AutoLoad, home.file("a.bmp")}));
        QVERIFY(frame->autoLoadView());
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
    }

    // With a picture open, this checks the menu texts of image commands, including commands that
    // are also on the toolbars. The Analysis menu holds the three chart commands and enables them.
    // Each chart command opens its own window when it can.
    void imageMenusShowTheirTextsAndOpenChartWindows() {
        ProgramHome home;
        ScriptedPrompts prompts;
        CBasicApp app(&prompts);
        QVERIFY(app.InitInstance({}));
        CZRimage picture(32, 24, 0, FieldMode::Frame, ColourSet::Grey);
        QVERIFY(picture.save(home.path("p.bmp")));
        CBasicMainFrame* frame = app.mainFrame();
        QVERIFY(frame->openDocumentFile(home.path("p.bmp")));

        // Texts as the menus show them, including those shared with the toolbars.
        const std::pair<int, const char*> texts[] = {
            {ImageCmd::Crosshair, "Cross&hair"},
            {ImageCmd::Pan, "&Pan image"},
            {ImageCmd::RoiTool, "&ROI"},
            {ImageCmd::ZoomIn, "&Zoom In"},
            {DimCmd::Polygon, "&Irregular polygon"},
            {DimCmd::CapillaryWidth, "Find capillary &width"},
            {DimCmd::CapillaryWidthMethod, "capillary width method ..."},
            {ImageCmd::DisplayDarker, "display darkeness up"},
            {ImageCmd::AutoAdjustDisplay, "Auto adjust display"},
            {ImageCmd::DustMaskFilter, "Use Dust Mask filter"},
            {ImageCmd::FindCapillaries, "&Find Capillaries"},
            {ImageCmd::MinimaWithinTolerance, "find minima within &tolerance"},
            {ImageCmd::Negative, "Ne&gative"},
            {ImageCmd::HighPass, "&High pass filter"},
            {ImageCmd::ImageResults, "&Image Results"},
            {ImageCmd::Histogram, "&Histogram"},
        };
        // Texts are compared exactly as the menu holds them, & mnemonics included.
        for (auto [id, text] : texts) QCOMPARE(frame->action(id)->text(), QString(text));

        // The chart windows of an image are on the menu and open from it.
        QMenu* analysis = nullptr;
        // The Analysis menu is found by its top-level text, mnemonic included.
        for (QAction* a : frame->menuBar()->actions())
            if (a->text() == "A&nalysis") analysis = a->menu();
        QVERIFY(analysis);
        // Command states are refreshed first so the enabled checks reflect the picture that is now
        // open.
        frame->updateCommandUi();
        for (int id : {ImageCmd::GreyLevel, ImageCmd::Linescan, ImageCmd::Histogram}) {
            QVERIFY(analysis->actions().contains(frame->action(id)));
            QVERIFY(frame->action(id)->isEnabled());
        }
        auto* image = qobject_cast<ZBasicView*>(frame->activeView());
        QVERIFY(image);
        // Counts the open sub-windows each time it is called, so each trigger's effect can be read
        // as a new total.
        const auto windows = [frame] { return frame->mdiArea()->subWindowList().size(); };
        frame->action(ImageCmd::Histogram)->trigger();
        QCOMPARE(windows(), 2);
        // Without a line the profile says what it needs; with one it opens.
        frame->mdiArea()->setActiveSubWindow(frame->mdiArea()->subWindowList().front());
        // The profile needs a line. With none it only sends a message, and the window count stays
        // at 2.
        frame->action(ImageCmd::GreyLevel)->trigger();
        QCOMPARE(windows(), 2);
        QVERIFY(!prompts.messages.empty());
        // A dimension is added and given a second point, which gives the profile a line to use.
        image->document().currentDimList().Add({2, 2}, 1);
        image->document().currentDimList().at(0)->AddPoint({20, 10});
        frame->action(ImageCmd::GreyLevel)->trigger();
        QCOMPARE(windows(), 3);
        // The image window is made active again before the next command, because the last command
        // opened a window of its own and each command acts on the active view.
        frame->mdiArea()->setActiveSubWindow(frame->mdiArea()->subWindowList().front());
        frame->action(ImageCmd::Linescan)->trigger();
        QCOMPARE(windows(), 4);
        QVERIFY(qobject_cast<ZlineScanView*>(frame->activeView()));
        frame->mdiArea()->closeAllSubWindows();
    }

    // The help index must sit in the help folder beside the built program and name the four main
    // sections. Each missing section is reported by name.
    void userManualShipsBesideTheProgram() {
        const QString manual = readText(ORVALIS_BIN_DIR "/help/index.html");
        for (const char* section :
             {"Getting started", "Subjects and examinations", "Measuring images", "Videos"})
            QVERIFY2(manual.contains(section), section);
    }

    // With "/a" and a video document, the app goes into batch mode with no prompts and shows no
    // dialog. The export the action asks for is refused and logged, and the main frame hides
    // itself, so the run ends without user input. Start-up still completes.
    void batchActionWithoutItsDocumentEndsCleanly() {
        ProgramHome home;
        QFile video(home.file("clip.dcs"));
        QVERIFY(video.open(QIODevice::WriteOnly));
        // The video document is left empty; only its existence and extension matter to the command
        // line here.
        video.close();
        CBasicApp app; // the real dialogs: batch mode must not show any
        QVERIFY(app.InitInstance({"/a", home.file("clip.dcs")}));
        QCOMPARE(app.batchMode, 1);
        QCOMPARE(app.noPrompt, 1);
        // Batch work runs after start-up, so this waits for the frame to hide.
        QTRY_VERIFY(!app.mainFrame()->isVisible());
        const QString log = readText(home.file("orvalis.log"));
        QVERIFY(log.contains(QString("command %1 (Export uncompressed avi) is not available yet\n")
                                 .arg(ShellCmd::ExportUncompressedAvi)));
        QVERIFY(log.contains("initinst ok\n"));
    }

private:
    std::optional<ProcessStateGuard> guard_;
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
