// The camera in the program, on the synthetic camera: Live Video from the
// menu, the status panes, F12 recording into memory and to disc with the
// recording opening as a video window, the dialogs' values reaching the
// settings, "Open the new file?" and the saving notice, and the freeze-and-save
// request over the local socket. With ORVALIS_SCREENSHOTS naming a folder, the
// main window is also written there as pictures (run under Xvfb to look at it).
#include "GuiTestSupport.h"

#include "app/CBasicApp.h"
#include "app/CBasicMainFrame.h"
#include "app/LocalRequestServer.h"
#include "app/RecordBar.h"
#include "core/acquisition/AcquisitionCommands.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/FrameGrabberState.h"
#include "core/acquisition/SyntheticCapture.h"
#include "core/analysis/ImageCommands.h"
#include "core/analysis/view/ImageTools.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/ShellCommands.h"
#include "gui/acquisition/AcquisitionDialogs.h"
#include "gui/acquisition/CDynaRecView.h"
#include "gui/acquisition/ZBasicfgView.h"
#include "gui/shell/LocalRequests.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <future>

namespace {
// Answers "Open the new file?" with Yes and keeps every question asked.
class AnsweringPrompts : public ScriptedPrompts {
public:
    // Every question is recorded before it is answered, so the tests can count questions whichever
    // branch answers them.
    Answer question(const std::string& text, bool withCancel, Answer defaultAnswer) override {
        questions.push_back(text);
        // rfind at position 0 tests for a prefix: any question that begins with StallText gets
        // stalledAnswer, whatever follows it.
        if (text.rfind(StallText, 0) == 0) return stalledAnswer;
        // Only the exact OpenNewFile text gets Yes; every other question goes to the scripted base
        // class.
        return text == LiveText::OpenNewFile ? Answer::Yes
                                             : ScriptedPrompts::question(text, withCancel, defaultAnswer);
    }
    std::vector<std::string> questions;
    static constexpr const char* StallText = "The synthetic camera stalled.";
    // Defaults to Cancel; the stall test switches it to Yes and back again.
    Answer stalledAnswer = Answer::Cancel;
};

// Fills the next modal dialog: spin boxes by name, then OK.
void fillNextDialog(std::map<QString, int> values) {
    // singleShot(0) defers the work until events are next processed, which happens in the modal
    // dialog's own loop once the next command opens it. Without the delay there would be no dialog
    // to fill yet.
    QTimer::singleShot(0, [values] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // If no modal dialog is active when the timer fires, it does nothing.
        if (!dialog) return;
        for (const auto& [name, value] : values)
            if (auto* box = dialog->findChild<QSpinBox*>(name)) box->setValue(value);
        dialog->accept();
    });
}

// The synthetic camera, told when to report a stalled grab.
class StallingCamera : public SyntheticCapture {
public:
    explicit StallingCamera(bool* stalled) : stalled_(stalled) {}
    // Reports a stall, with StallText as the message, whenever the shared flag is set; the int
    // argument is ignored.
    bool grabStalled(int, std::string& message) override {
        if (*stalled_) message = AnsweringPrompts::StallText;
        return *stalled_;
    }

private:
    // The flag is owned elsewhere and must outlive the camera.
    bool* stalled_;
};

int windowsOf(CBasicMainFrame* frame, const char* className) {
    int n = 0;
    // Uses inherits, so a base-class name also counts windows of its subclasses.
    for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList()) n += sub->widget()->inherits(className);
    return n;
}
} // namespace

class AcquisitionTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test slot. It writes a fresh ini and then builds the application from it,
    // so every test starts from the same settings. In that ini, loop=0 and 12 frames make a memory
    // recording end by itself, and recorddir is the program home, where the save tests look for
    // nail-* files.
    void init() {
        // Sockets of their own: other tests' programs listen on the shared folder.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        home_ = std::make_unique<ProgramHome>();
        QFile ini(home_->file("orvalis.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[Settings]\nfgmode=1\nexpertmode=1\nshowdb=0\n[miravel]\ndevicename=synthetic\n"
                          "[directories]\nrecorddir=%1\nbasename=nail\n"
                          "[Dynamic settings]\ndirect2disc=0\nloop=0\nno of frames=12\ntriggermovie=1\n"
                          "[fgip]\nshow=0\n[fgip1]\nshow=0\n")
                      .arg(home_->dir.path())
                      .toUtf8());
        ini.close();
        // The app keeps a pointer to prompts_. prompts_ is declared before app_ and so is
        // destroyed after it.
        app_ = std::make_unique<CBasicApp>(&prompts_);
        QVERIFY(app_->InitInstance({}));
        frame_ = app_->mainFrame();
        frame_->resize(1280, 900);
        frame_->show();
    }

    void cleanup() {
        // Sub-windows close before the app is destroyed, and the app goes before home_, whose
        // folder holds the ini and the recordings.
        if (frame_) frame_->mdiArea()->closeAllSubWindows();
        app_.reset();
        home_.reset();
    }

    void liveVideoFromTheMenuShowsFramesAndRates() {
        // Triggered through the QAction, as from the menu; later steps call runCommand directly.
        frame_->action(AcqCmd::LiveVideo)->trigger();
        ZBasicfgView* live = frame_->liveView();
        QVERIFY(live);
        QVERIFY(live->isLive());
        // QTRY keeps processing events while it waits, so the grab can deliver frames; at least 5
        // are needed within 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(live->framesDrawn() >= 5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(frame_->statusPane(4)->text().startsWith("fps="), 3000);
        // Pane 8 must read two digits, a colon and two digits.
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d$").match(frame_->statusPane(8)->text()).hasMatch());
        QVERIFY(frame_->commandUi(AcqCmd::StartPauseCamera).checked);
        shoot("live");

        // Live Video again activates the one window; Start/Pause stops and runs it.
        frame_->runCommand(AcqCmd::LiveVideo);
        QCOMPARE(windowsOf(frame_, "ZBasicfgView"), 1);
        frame_->runCommand(AcqCmd::StartPauseCamera);
        QVERIFY(!live->isLive());
        // While paused, the document title is LiveText::Frozen.
        QCOMPARE(live->document().GetTitle(), std::string(LiveText::Frozen));
        frame_->runCommand(AcqCmd::StartPauseCamera);
        QVERIFY(live->isLive());

        // The live view's own commands: the tool windows toggle, the focus drive does nothing.
        QVERIFY(frame_->runCommand(AcqCmd::AutoBrightness));
        QVERIFY(live->autoBrightnessWindow()->isVisible());
        QVERIFY(frame_->commandUi(AcqCmd::AutoBrightness).checked);
        // Duplicate stays disabled while the live view is the active one.
        QVERIFY(!frame_->commandUi(ImageCmd::Duplicate).enabled);
        QVERIFY(frame_->runCommand(AcqCmd::FocusPlus));
    }

    void recordSequenceIntoMemoryOpensTheVideo() {
        // Recording starts live video itself and opens a recorder window, as the checks that
        // follow show.
        QVERIFY(frame_->runCommand(AcqCmd::RecordSequence)); // F12
        ZBasicfgView* live = frame_->liveView();
        QVERIFY(live && live->isLive());
        ZRcytoView* first = frame_->recorderView();
        QVERIFY(first);
        QVERIFY(frame_->isRecording());
        QCOMPARE(first->windowTitle(), QString("Recording Video Sequence "));
        shoot("recording");
        // Twelve frames fill the movie, which does not loop: everything stops.
        QTRY_VERIFY_WITH_TIMEOUT(!frame_->isRecording(), 15000);
        QTRY_VERIFY(!live->isLive());
        // The 12 frames come from the ini's frame count, and the slider's maximum of 11 is the
        // last frame index.
        QCOMPARE(first->recorder().movie->count, 12);
        QCOMPARE(first->recorder().GetTitle(), std::string("Recorded Video Sequence "));
        QCOMPARE(frame_->activeView(), first);
        QCOMPARE(first->frameSlider()->maximum(), 11);
        // The recording's history names the synthetic source.
        QVERIFY(first->recorder().history.find("SYNTHETIC") != std::string::npos);

        // The next recording goes straight to disc; the one in memory keeps its window.
        frame_->recordBar()->findChild<QCheckBox*>("direct2disc")->setChecked(true);
        QVERIFY(frame_->runCommand(AcqCmd::RecordSequence));
        ZRcytoView* second = frame_->recorderView();
        QVERIFY(second && second != first);
        // The second recording leaves the movie in memory untouched.
        QCOMPARE(first->recorder().movie->count, 12);
        QTRY_VERIFY_WITH_TIMEOUT(!frame_->isRecording(), 15000);
        // A recording to disc leaves one .dcs file and one .mve file, both named from the basename
        // nail.
        const QStringList saved = QDir(home_->dir.path()).entryList({"nail-*.dcs"});
        QCOMPARE(saved.size(), 1);
        QCOMPARE(QDir(home_->dir.path()).entryList({"nail-*.mve"}).size(), 1);
        QVERIFY(QString::fromStdString(second->recorder().GetTitle()).startsWith("video saved as "));
        QCOMPARE(windowsOf(frame_, "CDynaRecView"), 2);
    }

    void recordingStopsWithF12AndWithStop() {
        // With loop=1 the recording never ends by itself, so only F12 or Stop can end it.
        settings().setInt("Dynamic settings", "loop", 1);
        settings().setInt("Dynamic settings", "no of frames", 4);
        frame_->runCommand(AcqCmd::Trigger); // the record bar says Video
        QVERIFY(frame_->isRecording());
        ZBasicfgView* live = frame_->liveView();
        const int before = live->framesDrawn();
        // Ten more frames drawn show that recording continues past the ring's four slots.
        QTRY_VERIFY_WITH_TIMEOUT(live->framesDrawn() >= before + 10, 10000);
        QVERIFY(frame_->commandUi(AcqCmd::RecordSequence).checked);
        // F12 during a recording stops it but leaves live video running.
        frame_->runCommand(AcqCmd::RecordSequence);
        QVERIFY(!frame_->isRecording());
        QCOMPARE(frame_->recorderView()->recorder().movie->count, 4); // a looping ring of four
        QVERIFY(live->isLive());

        frame_->runCommand(AcqCmd::RecordSequence);
        QVERIFY(frame_->isRecording());
        // Stop, unlike F12, also ends live video.
        frame_->runCommand(AcqCmd::Stop);
        QVERIFY(!frame_->isRecording());
        QVERIFY(!live->isLive());
    }

    void theRecorderWindowShowsTheFramesBeingRecorded() {
        settings().setInt("Dynamic settings", "no of frames", 200);
        frame_->runCommand(AcqCmd::LiveVideo);
        // This region runs from 200,100 to 840,580, giving the 640 x 480 picture that the recorder
        // window must show.
        frame_->liveView()->liveDocument().roi = {200, 100, 840, 580};
        QVERIFY(frame_->runCommand(AcqCmd::RecordSequence));
        ZRcytoView* recorder = frame_->recorderView();
        QVERIFY(recorder && frame_->isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(recorder->recordedFramesShown() >= 5, 10000);
        const CZRimage* shown = recorder->recorder().GetImage();
        QVERIFY(shown);
        QCOMPARE(shown->width, 640);
        QCOMPARE(shown->height, 480);
        // The picture is the recording's: the grab image's rectangle at some frame, not an empty one.
        QVERIFY(std::any_of(shown->row(shown->height / 2), shown->row(shown->height / 2) + 3 * 640,
                            [](uint8_t b) { return b != 0; }));
        shoot("recording-in-progress");
        // The count shown may run one frame ahead of the movie's count, but no more.
        QVERIFY(recorder->recordedFramesShown() <= recorder->recorder().movie->count + 1);
        frame_->runCommand(AcqCmd::RecordSequence);
        QVERIFY(!frame_->isRecording());
    }

    void recordingToAnAviEncodesItAfterTheStop() {
        // With compressoutput=1 and recording to disc, an AVI is encoded after the stop. Encoding
        // goes on after isRecording turns false, so the test waits for both.
        settings().setInt("Dynamic settings", "compressoutput", 1);
        settings().setInt("Dynamic settings", "no of frames", 8);
        frame_->recordBar()->findChild<QCheckBox*>("direct2disc")->setChecked(true);
        QVERIFY(frame_->runCommand(AcqCmd::RecordSequence));
        ZRcytoView* recorder = frame_->recorderView();
        QVERIFY(recorder);
        QTRY_VERIFY_WITH_TIMEOUT(!frame_->isRecording(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->recorder().encoding(), 15000);
        const QDir folder(home_->dir.path());
        QCOMPARE(folder.entryList({"nail-*.avi"}).size(), 1);
        QCOMPARE(folder.entryList({"nail-*.dcs"}).size(), 1);
        // Once encoding finishes, no file with -unencoded in its name may remain.
        QCOMPARE(folder.entryList({"*-unencoded*"}).size(), 0);
        CDynaRecDoc& rec = recorder->recorder();
        QCOMPARE(rec.movie->mode, MovieMode::Avi);
        QCOMPARE(rec.frameCount(), 8);
        QVERIFY(QString::fromStdString(rec.GetTitle()).startsWith("video saved as "));
        // The recorded picture has the full width of 1280 pixels.
        QVERIFY(rec.GetImage() && rec.GetImage()->width == 1280);
    }

    void zoomIsKeptForTheNextRun() {
        frame_->runCommand(AcqCmd::LiveVideo);
        ZBasicfgView* live = frame_->liveView();
        QVERIFY(frame_->runCommand(ImageCmd::ZoomOut));
        QVERIFY(frame_->runCommand(ImageCmd::ZoomOut));
        const ViewZoom zoomed = live->zoom();
        // Two zoom-outs give 9 and 16, stored as zoomx and zoomy in the fgdoc section.
        QCOMPARE(zoomed, (ViewZoom{9, 16}));
        QCOMPARE(settings().getInt("fgdoc", "zoomx", 0), 9);
        QCOMPARE(settings().getInt("fgdoc", "zoomy", 0), 16);
        frame_->runCommand(AcqCmd::StartPauseCamera); // stop
        // Clearing the zoom before restarting shows that the restart reads the stored zoom back.
        live->setZoom({});
        frame_->runCommand(AcqCmd::StartPauseCamera); // run
        QVERIFY(live->isLive());
        QCOMPARE(live->zoom(), zoomed);
    }

    void averageOfSelectionShowsTheMeanOfTheCurrentFrame() {
        frame_->runCommand(AcqCmd::LiveVideo);
        ZBasicfgView* live = frame_->liveView();
        QTRY_VERIFY_WITH_TIMEOUT(live->framesDrawn() >= 2, 10000);
        // This region is 100 x 50 pixels with its corner at (10, 20), matching the start of the
        // expected message.
        live->liveDocument().roi = {10, 20, 110, 70};
        const size_t before = prompts_.messages.size();
        QVERIFY(frame_->commandUi(ShellCmd::Average).enabled);
        QVERIFY(frame_->runCommand(ShellCmd::Average));
        // Exactly one message is added, and live video keeps running.
        QCOMPARE(prompts_.messages.size(), before + 1);
        QVERIFY(QString::fromStdString(prompts_.messages.back())
                    .startsWith("Average of 100 x 50 pixels at (10, 20): red "));
        QVERIFY(live->isLive());
    }

    void theGrabCheckAsksWhenTheCameraStalls() {
        frame_->mdiArea()->closeAllSubWindows();
        // A static local, so the captureless factory lambda can refer to it. It is reset on each
        // run because a static keeps its value between calls.
        static bool stalled = false;
        stalled = false;
        // Factory installs the stalling camera for this scope and clears it in its destructor,
        // which runs even when a failed check returns early.
        struct Factory {
            Factory() {
                setCaptureLibraryFactory(
                    [](const std::string&) { return std::make_unique<StallingCamera>(&stalled); });
            }
            ~Factory() { setCaptureLibraryFactory({}); }
        } factory;
        // The grab check runs every 100 ms, so the 300 ms wait below spans several checks.
        settings().setInt("fgdoc", "grabchkmsecs", 100);
        frame_->runCommand(AcqCmd::LiveVideo);
        ZBasicfgView* live = frame_->liveView();
        QVERIFY(live && live->grabCheckRunning());
        const size_t asked = prompts_.questions.size();
        QTest::qWait(300);
        QCOMPARE(prompts_.questions.size(), asked); // frames come: nothing to ask
        // Yes restarts the grab; the check goes on.
        prompts_.stalledAnswer = UserPrompts::Answer::Yes;
        stalled = true;
        // Once the flag is set, the next grab check asks the question.
        QTRY_VERIFY(prompts_.questions.size() > asked);
        QCOMPARE(prompts_.questions.back().rfind(AnsweringPrompts::StallText, 0), size_t(0));
        QVERIFY(live->grabCheckRunning());
        QVERIFY(live->isLive());
        // Cancel turns it off for good.
        prompts_.stalledAnswer = UserPrompts::Answer::Cancel;
        // Cancel stores dograbchk=0, so the check stays off when the camera is restarted
        // afterwards.
        QTRY_VERIFY(!live->grabCheckRunning());
        QCOMPARE(settings().getInt("fgdoc", "dograbchk", 1), 0);
        frame_->runCommand(AcqCmd::StartPauseCamera);
        frame_->runCommand(AcqCmd::StartPauseCamera);
        QVERIFY(live->isLive() && !live->grabCheckRunning());
        frame_->mdiArea()->closeAllSubWindows(); // the camera closes before its factory goes
    }

    void movingTheRoiMovesTheRecordRectangle() {
        settings().setInt("Dynamic settings", "loop", 1);
        frame_->runCommand(AcqCmd::LiveVideo);
        ZBasicfgView* live = frame_->liveView();
        live->liveDocument().roi = {100, 60, 420, 300};
        frame_->runCommand(AcqCmd::RecordSequence);
        QVERIFY(frame_->isRecording());
        // The record rectangle copies the region of interest when recording starts.
        QCOMPARE(fgState().recRect, (ImageRect{100, 60, 420, 300}));
        // The region of interest dragged towards the corner: the rectangle follows, inside the frame.
        setCurrentTool(Tool::Roi);
        // The region now lies past the 1280 x 960 frame. After the mouse move, the record
        // rectangle is pulled back to 960,720 to 1280,960 and keeps its 320 x 240 size.
        live->liveDocument().roi = {1200, 900, 1520, 1140};
        QTest::mouseMove(live->viewport(), QPoint(20, 20));
        QCOMPARE(fgState().recRect, (ImageRect{960, 720, 1280, 960}));
        // The tool is put back to Select for the tests that follow.
        setCurrentTool(Tool::Select);
        frame_->runCommand(AcqCmd::RecordSequence);
        QVERIFY(!frame_->isRecording());
    }

    void dialogValuesReachTheSettings() {
        frame_->runCommand(AcqCmd::LiveVideo);
        ZBasicfgView* live = frame_->liveView();
        QVERIFY(live);
        // Queued before the command that opens the dialog; see fillNextDialog.
        fillNextDialog({{"timerN", 3}, {"timerint", 5}});
        QVERIFY(frame_->runCommand(AcqCmd::Timer));
        QCOMPARE(live->liveDocument().timerN, 3);
        QCOMPARE(settings().getInt("fgdoc", "timerN", 0), 3);
        QCOMPARE(settings().getInt("fgdoc", "timerint", 0), 5);

        fillNextDialog({{"frames", 50}, {"skip", 1}});
        frame_->runCommand(AcqCmd::ImageSequence);
        QCOMPARE(settings().getInt("Dynamic settings", "no of frames", 0), 50);
        QCOMPARE(settings().getInt("Dynamic settings", "skip frames", 0), 1);
        // ImageSequence also brings the recorder window to the front with the new frame count.
        QCOMPARE(frame_->recorderView()->recorder().framesToRecord, 50);
        QCOMPARE(frame_->activeView(), frame_->recorderView());

        frame_->runCommand(AcqCmd::LiveVideo); // the live window in front again

        fillNextDialog({{"usergrabwidth", 640}});
        QVERIFY(frame_->runCommand(AcqCmd::GrabSize));
        QCOMPARE(settings().getInt("miravel", "usergrabwidth", 0), 640);

        // The camera cannot bin: the setting flips, the calibration stays.
        const double scale = live->document().xScale;
        QVERIFY(frame_->runCommand(AcqCmd::HalfResolution));
        QCOMPARE(settings().getInt("miravel", "binning", 0), 1);
        QVERIFY(frame_->commandUi(AcqCmd::HalfResolution).checked);
        QCOMPARE(live->document().xScale, scale);

        // An empty map accepts the dialog with its own values, which leave InputChannel at 1.
        fillNextDialog({});
        QVERIFY(frame_->runCommand(AcqCmd::VideoInput));
        QCOMPARE(settings().getInt("miravel", "InputChannel", 0), 1);

        // A monochrome camera: the camera reopens grabbing grey, and runs again.
        QTimer::singleShot(0, [] {
            // The same deferral as fillNextDialog, but it ticks a radio button, which that helper
            // cannot do.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->findChild<QRadioButton*>("monochromeCamera")->setChecked(true);
            dialog->accept();
        });
        QVERIFY(frame_->runCommand(AcqCmd::SelectCamera));
        QCOMPARE(settings().getInt("miravel", "grabcolour", -1), 0);
        QCOMPARE(live->document().GetImage()->colourSet, uint8_t(ColourSet::Grey));
        QVERIFY(live->isLive());
        const int before = live->framesDrawn();
        // More than two new frames show that the reopened camera grabs.
        QTRY_VERIFY_WITH_TIMEOUT(live->framesDrawn() > before + 2, 10000);
    }

    void imageSequenceTexts() {
        // Duration is frames times (skip + 1) over fps, e.g. 300 x 3 / 25 = 36. The rectangle does
        // not affect it.
        const ImageRect whole{0, 0, 1280, 960};
        const struct {
            int frames, skip, fps;
            const char* duration;
        } cases[] = {{300, 2, 25, "36"}, {100, 1, 25, "8"}, {300, 0, 25, "12"}};
        for (const auto& c : cases)
            QCOMPARE(sequenceTexts(c.frames, c.skip, whole, c.fps, 1).duration, QString(c.duration));
        // Memory is 320 x 240 x 100 = 7,680,000 bytes, or 7500.0 kbytes at 1024 bytes each. The
        // rate is 7500 x 25 / 100 = 1875.0 kb/s.
        const SequenceTexts t = sequenceTexts(100, 0, {0, 0, 320, 240}, 25, 1);
        QCOMPARE(t.source, QString("320 x 240 pixels"));
        QCOMPARE(t.memory, QString("7500.0 kbytes"));
        QCOMPARE(t.rate, QString("1875.0 kb/s"));
        // A colour recording needs three bytes a pixel.
        QCOMPARE(sequenceTexts(100, 0, {0, 0, 320, 240}, 25, 3).memory, QString("22500.0 kbytes"));
    }

    void saveAsOffersToOpenAndTellsThePartner() {
        QLocalServer partner;
        // The partner listens on the socket the program reports to, so its saving notice can be
        // read here.
        QVERIFY(partner.listen(localSocketPath(PartnerSocketName)));
        frame_->runCommand(AcqCmd::LiveVideo);
        ZBasicfgView* live = frame_->liveView();
        QTRY_VERIFY_WITH_TIMEOUT(live->framesDrawn() >= 2, 10000);
        // The path the scripted prompts give as the Save As answer.
        prompts_.saveAs = home_->path("chosen.cs1");
        QVERIFY(frame_->runCommand(ShellCmd::FileSaveAs));
        QVERIFY(QFile::exists(home_->file("chosen.cs1")));
        // Saving does not freeze the live window: its title stays Live.
        QVERIFY(live->isLive());
        QCOMPARE(live->document().GetTitle(), std::string(LiveText::Live));
        QCOMPARE(prompts_.questions.back(), std::string(LiveText::OpenNewFile));
        // The live window is also counted as a ZBasicView, so a difference of one is the file that
        // was opened.
        QCOMPARE(windowsOf(frame_, "ZBasicView") - windowsOf(frame_, "ZBasicfgView"), 1); // opened
        QTRY_VERIFY(partner.hasPendingConnections());
        QLocalSocket* notice = partner.nextPendingConnection();
        QTRY_VERIFY(notice->canReadLine());
        // The notice is a single line: WM_SAVING, a space, then the saved path.
        QCOMPARE(notice->readLine().trimmed(), "WM_SAVING " + home_->file("chosen.cs1").toUtf8());

        // F4 saves quietly: no question.
        const size_t asked = prompts_.questions.size();
        QVERIFY(frame_->runCommand(AcqCmd::SaveImage));
        QCOMPARE(prompts_.questions.size(), asked);
        // F4 names its file from the basename, with the suffix _000.
        QCOMPARE(QDir(home_->dir.path()).entryList({"nail-*_000.cs1"}).size(), 1);
    }

    void freezeSaveRequestOverTheSocket() {
        // The program's own server must be listening, since the requests below go to it.
        const QString server = frame_->localServer()->serverName();
        QVERIFY(!server.isEmpty());
        auto send = [](const QString& line) {
            // sendLocalRequest blocks, so it runs on another thread while this thread keeps
            // processing events for the program's server to answer.
            auto answer = std::async(std::launch::async,
                                     [line] { return sendLocalRequest(MainSocketName, line.toUtf8()); });
            while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return answer.get();
        };
        // Without a live window nothing is saved.
        QCOMPARE(send("WM_FREEZE_SAVE " + home_->file("marker.cs1")), QByteArray("1"));
        QVERIFY(!QFile::exists(home_->file("marker.cs1")));

        frame_->runCommand(AcqCmd::LiveVideo);
        QTRY_VERIFY_WITH_TIMEOUT(frame_->liveView()->framesDrawn() >= 2, 10000);
        QCOMPARE(send("WM_FREEZE_SAVE " + home_->file("marker.cs1")), QByteArray("1"));
        QTRY_VERIFY(QFile::exists(home_->file("marker.cs1")));
        // A second request of the same name never replaces the first file.
        QCOMPARE(send("WM_FREEZE_SAVE " + home_->file("marker.cs1")), QByteArray("1"));
        // The clashing name gets _1 before its extension.
        QTRY_VERIFY(QFile::exists(home_->file("marker_1.cs1")));
        QVERIFY(frame_->liveView()->isLive());
    }

private:
    // Does nothing unless the screenshot variable names a folder. It then waits 1.5 seconds so
    // that the window can draw first.
    void shoot(const QString& name) {
        const QString folder = qEnvironmentVariable("ORVALIS_SCREENSHOTS");
        if (folder.isEmpty()) return;
        QTest::qWait(1500);
        QScreen* screen = QGuiApplication::primaryScreen();
        QPixmap all = screen ? screen->grabWindow(0) : QPixmap();
        // Falls back to grabbing the main window when no screen grab is possible or it is under
        // 100 pixels wide.
        if (all.isNull() || all.width() < 100) all = frame_->grab();
        all.save(QDir(folder).filePath("acquisition-" + name + ".png"));
    }

    // Lives as long as the test object, and each init points XDG_RUNTIME_DIR at it.
    QTemporaryDir runtime_;
    std::unique_ptr<ProgramHome> home_;
    AnsweringPrompts prompts_;
    std::unique_ptr<CBasicApp> app_;
    // Borrowed from app_ in init.
    CBasicMainFrame* frame_ = nullptr;
};

// QTEST_MAIN creates the QApplication and runs the private slots in order, with init before each
// one and cleanup after it.
QTEST_MAIN(AcquisitionTest)
#include "AcquisitionTest.moc"
