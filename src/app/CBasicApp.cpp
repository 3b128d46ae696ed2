#include "app/CBasicApp.h"
#include "gui/acquisition/CDynaRecView.h"
#include "gui/acquisition/ZBasicfgView.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/FcfView.h"
#include "gui/dynamic/RunProgress.h"

#include "app/CBasicMainFrame.h"
#include "core/db/DatabaseOpen.h"
#include "core/db/DbCommands.h"
#include "core/settings/WorkingDirectory.h"
#include "core/shell/AppPaths.h"
#include "core/shell/Log.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/charts/ZchartView.h"
#include "gui/db/CResultView.h"
#include "gui/dimensions/ZDimView.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/QtUserPrompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {
CBasicApp* theApp = nullptr;
}

CBasicApp::CBasicApp(UserPrompts* prompts) : injectedPrompts_(prompts) {
    theApp = this;
}

CBasicApp::~CBasicApp() {
    if (!exited_) ExitInstance();
    mainFrame_.reset();
    setUserPrompts(nullptr);
    writeEndLine();
    if (theApp == this) theApp = nullptr;
}

CBasicApp* CBasicApp::instance() {
    return theApp;
}

bool CBasicApp::InitInstance(const QStringList& arguments) {
    // 1. Where the settings, defaults and log live; the settings seeded from the defaults.
    const AppPaths& paths = initAppPaths(runningProgramFile(), "orvalis");
    // 2. Settings loaded, log on.
    shell_.load();
    enableLog(true);
    // 3. The working folder the file dialogs start in.
    restoreWorkingDirectory();
    // 4. Banner and memory figures.
    writeStartBanner(paths.settingsFile);
    writeMemoryReport();
    // 5. The dust mask setting is part of the shell settings read above.
    // 6. The DVX1 card.
    dvx1Present_ = dvx1_.probe(uint16_t(shell_.dvx1Address), shell_.dvx.numberOfChannels);
    // 7. The recent-file list.
    recentFiles_.load(4);

    prompts_ = std::make_unique<QtUserPrompts>([this]() -> QWidget* { return mainFrame_.get(); },
                                               [this] { return noPrompt != 0; });
    setUserPrompts(injectedPrompts_ ? injectedPrompts_ : prompts_.get());
    // Batch work runs unattended from the first question on.
    commandLine_ = parseCommandLine(arguments.join(' ').toStdString());
    if (commandLine_.batch) noPrompt = 1;

    // 8. The data folder's database; the program runs on without one.
    openDatabase();
    // 9. Document types.
    templates_.registerAll(shell_.fgMode, dvx1Present_);
    connectDocumentTypes();
    // 10. The main frame.
    mainFrame_ = std::make_unique<CBasicMainFrame>(*this);
    if (!mainFrame_->create()) {
        logPrintf("main frame creation failed\n");
        return false;
    }
    // 11. Files may be dropped on the frame.
    mainFrame_->setAcceptDrops(true);
    // 12. The command line.
    if (!commandLine_.file.empty()) mainFrame_->openDocumentFile(commandLine_.file);
    // 13. Shown.
    mainFrame_->show();
    logPrintf("command line: %s\n", commandLine_.text.c_str());
    // 14. Subject selection first, when asked for and nothing else was requested.
    if (commandLine_.text.empty() && mainFrame_->databaseOpen() && shell_.showDb)
        mainFrame_->postCommand(DbCmd::SelectSubject);
    // 15. Batch actions run without dialogs.
    if (commandLine_.batch) {
        batchMode = 1;
        noPrompt = 1;
        RunProgress::setSynchronous(true); // the action ends before the program closes
        if (int command = commandLine_.actionCommand()) {
            mainFrame_->postBatchCommand(command);
            if (commandLine_.closesAfterAction())
                QTimer::singleShot(0, mainFrame_.get(), [frame = mainFrame_.get()] { frame->close(); });
        }
    }
    // 16.
    logPrintf("initinst ok\n");
    return true;
}

int CBasicApp::ExitInstance() {
    if (exited_) return 0;
    exited_ = true;
    shell_.save();
    if (mainFrame_) mainFrame_->closeDatabase();
    return 0;
}

void CBasicApp::openDatabase() {
    openDataFolderDatabase(appState(), userPrompts());
}

void CBasicApp::connectDocumentTypes() {
    if (DocTemplate* results = templates_.find("CResultDoc"))
        results->open = [](const std::string& path) -> QWidget* { return CResultView::open(path); };
    if (DocTemplate* image = templates_.find("ZBasicDoc"))
        image->open = [](const std::string& path) -> QWidget* { return ZBasicView::open(path); };
    // Videos open from ".dcs" records and from AVI files.
    for (DocTemplate* video : templates_.findAll("CDidoRedDoc"))
        video->open = [](const std::string& path) -> QWidget* { return CDidoRedView::open(path); };
    // The live video: only new ones (a frozen picture saved is an image file).
    if (DocTemplate* live = templates_.find("ZBasicfgDoc"))
        live->open = [](const std::string& path) -> QWidget* {
            if (!path.empty()) return ZBasicView::open(path);
            ZBasicfgView* view = ZBasicfgView::create();
            if (!view) userPrompts().message(LiveText::NoCamera, UserPrompts::Icon::Exclamation);
            return view;
        };
    if (DocTemplate* recorder = templates_.find("ZRcytoDoc"))
        recorder->open = [](const std::string& path) -> QWidget* { return ZRcytoView::open(path); };
    if (DocTemplate* fcf = templates_.find("fcfdoc"))
        fcf->open = [](const std::string& path) -> QWidget* { return fcfview::open(path); };
    // Charts, profiles and XY charts open in the chart window, which picks the
    // document by the file's extension; line scans in the line-scan window.
    for (const char* chart : {"CReviewDoc", "ZliveChartDoc", "xychartdoc"})
        if (DocTemplate* t = templates_.find(chart))
            t->open = [](const std::string& path) -> QWidget* { return ZchartView::open(path); };
    for (DocTemplate* scan : templates_.findAll("ZlineScanBaseDoc"))
        scan->open = [](const std::string& path) -> QWidget* { return ZlineScanView::open(path); };
    if (DocTemplate* dims = templates_.find("ZDimDoc"))
        dims->open = [](const std::string& path) -> QWidget* {
            // A dimension list is never read back: only the program's one list opens.
            if (!path.empty()) return nullptr;
            return ZDimView::openOrActivate();
        };
}
