#pragma once
// The main window: the document windows in an MDI area, the toolbars, the
// status bar, the status box and the record bar. It routes commands to the
// active view first and runs the global ones itself.

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CBasicApp;
class ExamsWindow;
class LocalRequestServer;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class RecordBar;
class StatusBox;
class ZBasicView;
class ZBasicfgView;
class ZRcytoView;
struct DocTemplate;
struct LocalRequest;

class CBasicMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CBasicMainFrame(CBasicApp& app);
    ~CBasicMainFrame() override;

    // Builds the window from the settings; false when a part of it cannot be made.
    bool create();

    // Runs a command now: the active view first, then the frame. False when
    // nobody handles it (that is logged).
    bool runCommand(int id);
    // Runs a command from the event loop.
    void postCommand(int id);
    // As postCommand; a command nobody handles ends the program, since batch
    // work has nothing else to do.
    void postBatchCommand(int id);
    // Whether the command is available and checked now.
    struct CommandUi {
        bool handled = false, enabled = false, checked = false;
    };
    CommandUi commandUi(int id);
    void updateCommandUi();

    // Opens a file as a document of the type its extension names; false when it cannot.
    bool openDocumentFile(const std::string& path);
    // Adds the window of a document to the MDI area and shows it.
    QMdiSubWindow* addDocumentWindow(QWidget* view, const QString& title);
    // Makes a new document of a type and shows its window; null when it cannot.
    QWidget* newDocument(DocTemplate& tmpl);
    void tileVertically();
    void tileHorizontally();
    QMdiArea* mdiArea() const { return mdi_; }
    QWidget* activeView() const;

    StatusBox* statusBox() const { return statusBox_; }
    RecordBar* recordBar() const { return recordBar_; }
    QToolBar* mainToolBar() const { return mainToolBar_; }
    QToolBar* toolsToolBar() const { return toolsToolBar_; }
    QAction* action(int id);
    // The toolbar button of a command, or null when the toolbar has none.
    QAction* toolbarButton(QToolBar* bar, int id) const;
    const LocalRequestServer* localServer() const { return localServer_; }

    // Subjects and examinations.
    void selectSubject();
    // The new examination of the current subject at a site; false without a
    // database or subject. Opens the acquisition windows and starts the camera.
    bool startNewExamination(const QString& site, const QString& comment);
    ExamsWindow* showExamsWindow();
    ExamsWindow* examsWindow() const { return examsWindow_; }
    void refreshExamsWindow();
    void processResults();

    // A checked request of another program: an auto load goes into the one
    // auto-load image window (made on the first request), a freeze-save to the live view.
    bool handleLocalRequest(const LocalRequest& request);
    ZBasicView* autoLoadView() const;

    // The camera (AcquisitionFrameCommands.cpp): the one live video window,
    // opened (and run) when asked and none exists; null when the camera cannot be opened.
    ZBasicfgView* liveView() const;
    ZBasicfgView* showLiveVideo(bool run);
    // The recorder's window; with `forRecording` a new one when the kept one
    // holds a finished recording (never recorded over).
    ZRcytoView* recorderView() const;
    ZRcytoView* recorderWindow(bool forRecording);
    bool isRecording() const;
    void recordSequence();
    void stopRecording();
    void stopCamera();
    // F4 and the freeze-and-save request: nothing happens without a live view.
    bool freezeSaveRequested(const std::string& path);
    void imageSequence();

    bool databaseOpen() const;
    void closeDatabase();
    // Shows a text in the message pane of the status bar.
    void showStatus(const QString& text);
    // The status bar's pane `index` (0..8) of the image windows' readings.
    QLabel* statusPane(int index) const;
    // Shows a reading on the status bar and in the status box.
    void showStatusPane(int index, const QString& text);
    void refreshRecordBar();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void tile(Qt::Orientation direction);
    // Sizes the window of a picture to the picture, within the upper half of the area.
    void fitPictureWindow(QMdiSubWindow* sub);
    void buildMenus();
    void buildToolbars();
    void addStrip(QToolBar* bar, const std::vector<int>& ids);
    void buildStatusBar();
    void registerHandlers();
    void registerAcquisitionHandlers();
    void storeRecordBar();
    void placeBesideLiveVideo(QWidget* view);
    void setExpertVisibility();
    void setGroupVisible(int groupId, const std::vector<int>& members, bool visible);
    void savePlacement();
    void openFiles();
    void openCytoscan();
    void openUserManual();
    void showAbout();
    void closeAll();
    void openAcquisitionWindows();
    void browseRecordFolder();
    bool notAvailable(int id, const char* what);
    // Logs "command N (text) is not available yet" and says so in the status bar.
    bool commandNotAvailable(int id);

    struct Handler {
        std::function<void()> run;
        std::function<bool()> enabled;
        std::function<bool()> checked;
    };
    void on(int id, std::function<void()> run, std::function<bool()> enabled = {},
            std::function<bool()> checked = {});

    CBasicApp& app_;
    QMdiArea* mdi_ = nullptr;
    QToolBar* mainToolBar_ = nullptr;
    QToolBar* toolsToolBar_ = nullptr;
    QToolBar* recordBarHolder_ = nullptr;
    RecordBar* recordBar_ = nullptr;
    StatusBox* statusBox_ = nullptr;
    QLabel* indicator1_ = nullptr;
    QLabel* indicator2_ = nullptr;
    std::array<QLabel*, 9> statusPanes_{};
    QMenu* recentMenu_ = nullptr;
    LocalRequestServer* localServer_ = nullptr;
    ExamsWindow* examsWindow_ = nullptr;
    QPointer<ZBasicView> autoLoadView_;
    QPointer<ZBasicfgView> liveView_;
    QPointer<ZRcytoView> recorderView_;
    std::map<int, QAction*> actions_;
    std::map<QToolBar*, std::map<int, QAction*>> buttons_;
    std::map<int, Handler> handlers_;
    bool alwaysOnTop_ = false;
    bool editButtonsShown_ = true;
    bool measurementShown_ = true;
    bool toolsShown_ = true;
};
