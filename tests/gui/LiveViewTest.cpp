// The live view on the synthetic camera: frames arriving through the capture
// thread's queued call, freezing, F4 with its series, the recording mark and
// the tool windows. With ORVALIS_SCREENSHOTS naming a folder, the windows are
// also written there as pictures (run under Xvfb to see them as a user would).
#include "GuiTestSupport.h"

#include "core/acquisition/BrightnessController.h"
#include "core/acquisition/CaptureLibrary.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"
#include "gui/acquisition/LiveToolWindows.h"
#include "gui/acquisition/ZBasicfgView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <memory>

// QTest runs these private slots in the order they are declared. initTestCase writes the settings
// that every later slot reads: the synthetic device name, the record folder, the basename and the
// two show flags.
class LiveViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Roots the program's paths in the temporary home held by home_ before any setting is
        // written.
        initAppPaths(home_.dir.filePath("orvalis").toStdString(), "orvalis");
        settings().setString("miravel", "devicename", SyntheticDeviceName);
        settings().setString("directories", "recorddir", home_.dir.path().toStdString());
        settings().setString("directories", "basename", "live");
        // Both show flags are set because liveFramesFreezeAndSave expects the video controls and
        // the brightness window to be visible without opening them itself.
        settings().setInt("fgip", "show", 1);
        settings().setInt("fgip1", "show", 1);
        // When this variable is empty, shoot() returns at once, so pictures are taken only on
        // request.
        shots_ = qEnvironmentVariable("ORVALIS_SCREENSHOTS");
    }

    void noCameraNoView() {
        // The factory yields a library that reports zero devices and refuses to initialise, and
        // create() must then give null instead of a view. The factory is reset to empty afterwards
        // so that the later slots do not get NoCamera.
        setCaptureLibraryFactory([](const std::string&) { return std::make_unique<NoCamera>(); });
        QVERIFY(ZBasicfgView::create() == nullptr);
        setCaptureLibraryFactory({});
    }

    void liveFramesFreezeAndSave() {
        std::unique_ptr<ZBasicfgView> view(ZBasicfgView::create());
        QVERIFY(view);
        view->resize(900, 700);
        view->show();
        // The QTRY_ waits below keep the event loop turning. That lets frames coming from the
        // capture thread be drawn while the test waits for ten of them.
        view->run();
        QCOMPARE(view->windowTitle(), QString("Live Video Input - SYNTHETIC camera"));
        QTRY_VERIFY_WITH_TIMEOUT(view->framesDrawn() >= 10, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(view->fpsText().startsWith("fps="), 3000);
        QVERIFY(view->videoControls()->isVisible());
        QVERIFY(view->brightnessWindow()->isVisible());
        view->autoBrightnessWindow()->show();
        QTRY_VERIFY(view->autoBrightnessWindow()->readings().startsWith("brightness="));
        if (!shots_.isEmpty()) QTest::qWait(12000); // the picture as auto brightness has brought it
        shoot(view.get(), "live");

        // Moving the big slider sets the flash at once.
        view->brightnessWindow()->flash()->autoBox()->setChecked(false);
        QVERIFY(!brightnessController().on);
        view->brightnessWindow()->flash()->slider()->setValue(4000);
        QCOMPARE(fgCurrentFlash(), 4000);

        // A recording in progress is marked on the picture.
        CZRMovie movie;
        // At least three more drawn frames are awaited while recording. After stopping, the
        // movie's count must also reach three.
        QVERIFY(movie.Record(30, "", 0, 0, 0, 320, 240, true));
        QVERIFY(fgIsRecording());
        const int before = view->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(view->framesDrawn() >= before + 3, 5000);
        const QImage recording = view->viewport()->grab().toImage();
        // Counts pure red pixels in a 75 by 20 strip near the top left of the viewport. More than
        // ten of those 1500 pixels is taken as the recording mark being drawn.
        int red = 0;
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 80; ++x) red += recording.pixelColor(x, y) == QColor(255, 0, 0);
        QVERIFY(red > 10);
        shoot(view.get(), "recording");
        movie.stopRecordingFed();
        QVERIFY(movie.count >= 3);

        // F4: one image, the view stays live.
        QVERIFY(view->freezeAndSave());
        QVERIFY(view->isLive());
        QCOMPARE(QDir(home_.dir.path()).entryList({"live-*_000.cs1"}).size(), 1);

        // After stop the title changes from Live to Frozen and grabbing ends. The document still
        // holds the camera name in its info text.
        view->stop();
        QCOMPARE(view->windowTitle(), QString("Frozen Video Input - SYNTHETIC camera"));
        QVERIFY(!fgIsGrabbing());
        QVERIFY(view->liveDocument().info.find("SYNTHETIC camera") != std::string::npos);
        shoot(view.get(), "frozen");
    }

    void aSeriesRunsOnItsTimer() {
        std::unique_ptr<ZBasicfgView> view(ZBasicfgView::create());
        QVERIFY(view);
        view->run();
        // A new basename keeps the series files apart from the live-*.cs1 file left by the earlier
        // slot.
        settings().setString("directories", "basename", "series");
        // timerN 3 with timerint 1 requests three images. F4 starts the series and returns, then
        // the test waits up to 8 s for the series to finish before counting exactly three files.
        view->liveDocument().timerN = 3;
        view->liveDocument().timerint = 1;
        QVERIFY(view->freezeAndSave());
        QTRY_VERIFY_WITH_TIMEOUT(!view->liveDocument().seriesRunning(), 8000);
        QCOMPARE(QDir(home_.dir.path()).entryList({"series-*.cs1"}).size(), 3);
    }

private:
    // Models a machine without cameras: it counts no devices and names none, and every init, wait
    // and property call fails or returns zero.
    struct NoCamera : CaptureLibrary {
        int version() const override { return 0x300; }
        int countCaptureDevices() override { return 0; }
        std::string captureDeviceName(int) override { return {}; }
        bool initCapture(int, const CaptureParams&) override { return false; }
        void deinitCapture(int) override {}
        void doCapture(int) override {}
        bool isCaptureDone(int) override { return false; }
        bool waitCaptureDone(int, int) override { return false; }
        void setFrameReady(std::function<void()>) override {}
        bool hasCaptureProperty(int, int) override { return false; }
        float getCapturePropertyValue(int, int) override { return 0; }
        int getCapturePropertyAuto(int, int) override { return 0; }
        bool setCaptureProperty(int, int, float, int) override { return false; }
        int missedFrames(int) const override { return 0; }
    };
    // The view with its tool windows, as one picture on the screen.
    void shoot(ZBasicfgView* view, const QString& name) {
        if (shots_.isEmpty()) return;
        // The short wait lets pending paints of the view and its tool windows finish before the
        // grab.
        QTest::qWait(300);
        QScreen* screen = QGuiApplication::primaryScreen();
        // Window 0 grabs the whole screen so the tool windows appear too. If there is no screen,
        // or the result is null or under 100 pixels wide, only the view widget is grabbed.
        QPixmap all = screen ? screen->grabWindow(0) : QPixmap();
        if (all.isNull() || all.width() < 100) all = view->grab();
        all.save(QDir(shots_).filePath(name + ".png"));
    }

    // Temporary home for the run; its folder is both the program home root and the record folder
    // that the saved files are counted in.
    ProgramHome home_;
    QString shots_;
};

QTEST_MAIN(LiveViewTest)
#include "LiveViewTest.moc"
