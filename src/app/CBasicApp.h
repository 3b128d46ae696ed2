#pragma once
// The application object: runs start-up in its fixed order, owns the shell's
// settings, the document types and the main frame, and writes everything back
// at the end of the run.

#include "app/CommandLine.h"
#include "app/DocTemplates.h"
#include "app/Dvx1Driver.h"
#include "app/RecentFiles.h"
#include "app/ShellSettings.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CBasicMainFrame;
class QtUserPrompts;
class UserPrompts;

class CBasicApp : public QObject {
    Q_OBJECT
public:
    // `prompts` replaces the dialogs (tests); null uses the Qt dialogs.
    explicit CBasicApp(UserPrompts* prompts = nullptr);
    ~CBasicApp() override;

    // The one application object of the run (null before construction).
    static CBasicApp* instance();

    // Start-up; `arguments` are the command-line arguments after the program
    // name. False when the program must end.
    bool InitInstance(const QStringList& arguments);
    // End of the run: settings written back, the database closed.
    int ExitInstance();

    CBasicMainFrame* mainFrame() const { return mainFrame_.get(); }
    ShellSettings& shell() { return shell_; }
    DocTemplates& templates() { return templates_; }
    RecentFiles& recentFiles() { return recentFiles_; }
    const CommandLine& commandLine() const { return commandLine_; }
    bool dvx1Present() const { return dvx1Present_; }

    int batchMode = 0;
    int noPrompt = 0;

private:
    void openDatabase();
    void connectDocumentTypes();

    ShellSettings shell_;
    DocTemplates templates_;
    RecentFiles recentFiles_;
    CommandLine commandLine_;
    Dvx1Driver dvx1_;
    bool dvx1Present_ = false;
    bool exited_ = false;
    UserPrompts* injectedPrompts_ = nullptr;
    std::unique_ptr<QtUserPrompts> prompts_;
    std::unique_ptr<CBasicMainFrame> mainFrame_;
};
