// The line-scan window: a scan along a video's line filled one row per frame
// as the video steps, its pictures and velocity chart, the "CBV calculation
// parameters" dialog recalculating, ".zrl" files opening in it, velocity
// lines drawn, moved and deleted with the mouse, printing, and the live form
// fed by the synthetic camera.
#include "GuiTestSupport.h"

#include "core/acquisition/CaptureLibrary.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/charts/ChartCommands.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/linescan/LineScanCommands.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"
#include "core/shell/ShellCommands.h"
#include "gui/acquisition/ZBasicfgView.h"
#include "gui/charts/ImageCharts.h"
#include "gui/charts/ZchartView.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/RunProgress.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int Width = 64, Height = 48, Speed = 4; // points per frame

// A movie of `n` frames: bright, with dark cells of random grey scattered along rows 18-22 moving right by
// Speed each frame (no period, so only the true shift correlates).
std::string writeFlowMovie(const QString& path, int n) {
    std::FILE* f = std::fopen(path.toStdString().c_str(), "wb");
    auto words = [f](std::initializer_list<int32_t> w) {
        for (int32_t v : w) std::fwrite(&v, 4, 1, f);
    };
    words({-23, -2, 36, 0, 0, Width, Height, 0, 0, 0});
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> frame(Width * Height, 200);
        for (int y = 18; y <= 22; ++y)
            for (int x = 0; x < Width; ++x) {
                uint32_t u = uint32_t(x - Speed * i + Speed * n) * 2654435761u;
                u ^= u >> 15;
                frame[size_t(y * Width + x)] = uint8_t(u % 3 == 0 ? 40 + u % 80 : 200);
            }
        std::fwrite(frame.data(), 1, frame.size(), f);
    }
    words({n, 0});
    std::fclose(f);
    return path.toStdString();
}

void answerCbvDialog(int gap) {
    QTimer::singleShot(0, [gap] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->findChild<QSpinBox*>("gap")->setValue(gap);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

// A press, moves in steps and a release, as a hand draws on the pane.
void drag(QWidget* pane, QPointF from, QPointF to) {
    auto send = [pane](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, pane->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pane, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

double medianAccepted(const std::vector<double>& v) {
    std::vector<double> accepted;
    for (double x : v)
        if (x != -1.0) accepted.push_back(x);
    if (accepted.empty()) return -1;
    std::nth_element(accepted.begin(), accepted.begin() + long(accepted.size() / 2), accepted.end());
    return accepted[accepted.size() / 2];
}
} // namespace

class LineScanViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        initAppPaths(home_.dir.filePath("orvalis").toStdString(), "orvalis");
        setWindowHost([this](QWidget* view, const QString&) { hosted_.push_back(view); });
    }

    void aVideoSteppedFillsTheScanAndTheDialogRecalculates() {
        auto video = std::make_unique<CDidoRedDoc>();
        video->quiet = true;
        video->OnNewDocument();
        QVERIFY(video->importMovie(writeFlowMovie(home_.file("flow.mve"), 24)));
        video->fps = 25;
        CDidoRedView view(std::move(video));
        CDimList& list = view.document().currentDimList();
        list.Add({4, 20}, 1);
        list.at(0)->AddPoint({59, 20});
        view.goToFrame(0);

        ZlineScanView* scan = showLineScan(view);
        QVERIFY(scan);
        scan->show();
        ZlineScanDoc& doc = scan->document();
        QCOMPARE(scan->pictureShown(), std::string(LineScanTrace::Scan2D));
        QCOMPARE(int(doc.rowsInOrder().size()), 1);
        // Each frame the video shows becomes a row; showing the same frame again adds none.
        for (int i = 1; i < 24; ++i) view.goToFrame(i);
        view.goToFrame(23);
        QCOMPARE(int(doc.rowsInOrder().size()), 24);
        // Cells moving 4 points per 40 ms row: 100 points per second.
        QVERIFY(std::fabs(medianAccepted(doc.velocities()) - 100.0) < 100 * 0.05);

        // The picture pane shows the space-time image, the lower pane the velocity.
        QVERIFY(scan->picturePane()->activeScreen());
        QCOMPARE(scan->picturePane()->activeScreen()->trace->name, std::string(LineScanTrace::Scan2D));
        QVERIFY(scan->velocityPane()->activeScreen());
        QCOMPARE(scan->velocityPane()->activeScreen()->trace->name, std::string(LineScanTrace::Cbv));
        bool enabled = false, checked = false;
        QVERIFY(scan->commandState(LineScanCmd::ShowCorrelogram, enabled, checked) && enabled && !checked);
        QVERIFY(scan->onCommand(LineScanCmd::ShowCorrelogram));
        QCOMPARE(scan->picturePane()->activeScreen()->trace->name, std::string(LineScanTrace::Correlogram));

        // The dialog writes its values to the settings and recalculates: with gap 2 the rows are
        // correlated two apart, and the velocity stays the same.
        answerCbvDialog(2);
        QVERIFY(scan->onCommand(LineScanCmd::CbvParameters));
        QCOMPARE(doc.gap, 2);
        QCOMPARE(settings().getInt("correlation", "gap", 0), 2);
        QVERIFY(std::fabs(medianAccepted(doc.velocities()) - 100.0) < 100 * 0.05);

        // Saved, it opens again in a line-scan window.
        QVERIFY(doc.OnSaveDocument(home_.path("flow.zrl")));
        std::unique_ptr<ZlineScanView> reopened(ZlineScanView::open(home_.path("flow.zrl")));
        QVERIFY(reopened);
        QCOMPARE(int(reopened->document().rowsInOrder().size()), 24);
        QVERIFY(reopened->onCommand(LineScanCmd::Recalculate));
        QVERIFY(std::fabs(medianAccepted(reopened->document().velocities()) - 100.0) < 100 * 0.05);
        delete scan;
        settings().setInt("correlation", "gap", 1);
    }

    void velocityLinesAreDrawnMovedAndDeletedWithTheMouse() {
        std::unique_ptr<CDidoRedView> view = flowVideo("lines.mve");
        QVERIFY(view);
        std::unique_ptr<ZlineScanView> scan(showLineScan(*view));
        QVERIFY(scan);
        for (int i = 1; i < 24; ++i) view->goToFrame(i);
        scan->show();
        QVERIFY(QTest::qWaitForWindowExposed(scan.get()));
        ZlineScanDoc& doc = scan->document();
        ZchartView* pane = scan->picturePane();
        auto at = [&](double seconds, double along) {
            const auto p = scan->panePosOf({seconds, along});
            return p ? QPointF(p->toPoint()) : QPointF(-1, -1);
        };
        // The picture shows the 24 rows written: 0.96 s.
        QVERIFY(pane->plotRect().contains(at(0.05, 5).toPoint()));
        QVERIFY(pane->plotRect().contains(at(0.9, 50).toPoint()));
        auto near = [](double v, double expected) {
            return std::fabs(v - expected) < 0.04 * std::fabs(expected);
        };

        // A drag draws a line: 40 along in 0.4 s is 100 per second, whole pixels allowing.
        drag(pane, at(0.2, 10), at(0.6, 50));
        QCOMPARE(doc.manualLines.size(), size_t(1));
        QVERIFY(near(doc.manualLines[0].velocity(), 100));
        QCOMPARE(scan->velocityText(doc.manualLines[0].velocity()).right(2), QString("/s"));
        // A press a few pixels from its end grabs it; the end follows the mouse and the velocity with it.
        drag(pane, at(0.6, 50) + QPointF(2, -2), at(0.6, 30));
        QCOMPARE(doc.manualLines.size(), size_t(1));
        QCOMPARE(doc.grabbedLine(), 0);
        QVERIFY(near(doc.manualLines[0].velocity(), 50));
        // The first end grabbed the same way: a line drawn against the flow runs backwards in space.
        drag(pane, at(0.2, 10), at(0.4, 50));
        QVERIFY(near(doc.manualLines[0].velocity(), -100));

        // A line earlier in time goes first; it is the one grabbed, and Delete removes it.
        drag(pane, at(0.05, 5), at(0.17, 29));
        QCOMPARE(doc.manualLines.size(), size_t(2));
        QCOMPARE(doc.grabbedLine(), 0);
        QVERIFY(near(doc.manualLines[0].velocity(), 200));
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_Delete);
        QCOMPARE(doc.manualLines.size(), size_t(1));
        QVERIFY(near(doc.manualLines[0].velocity(), -100));
        // A click away from the lines draws nothing and lets go of any line, so Delete keeps the line.
        drag(pane, at(0.8, 40), at(0.8, 40));
        QCOMPARE(doc.manualLines.size(), size_t(1));
        QCOMPARE(doc.grabbedLine(), -1);
        QTest::keyClick(pane, Qt::Key_Delete);
        QCOMPARE(doc.manualLines.size(), size_t(1));
        // The menu's Delete takes a grabbed line too.
        drag(pane, at(0.4, 50), at(0.4, 50));
        QCOMPARE(doc.grabbedLine(), 0);
        QVERIFY(scan->onCommand(ChartCmd::DeleteData));
        QVERIFY(doc.manualLines.empty());
        QVERIFY(doc.IsModified());
    }

    void bothPanesPrintOnOnePage() {
        std::unique_ptr<CDidoRedView> view = flowVideo("print.mve");
        QVERIFY(view);
        std::unique_ptr<ZlineScanView> scan(showLineScan(*view));
        QVERIFY(scan);
        for (int i = 1; i < 24; ++i) view->goToFrame(i);
        scan->document().addManualLine({0.2, 10, 0.6, 50});
        scan->show();
        QVERIFY(QTest::qWaitForWindowExposed(scan.get()));
        ScriptedPrompts prompts;
        prompts.saveAs = home_.path("scan.pdf");
        setUserPrompts(&prompts);
        // Whichever pane has the focus, the page holds both.
        scan->velocityPane()->setFocus();
        bool enabled = false, checked = false;
        QVERIFY(scan->commandState(ShellCmd::FilePrint, enabled, checked) && enabled);
        QVERIFY(scan->onCommand(ShellCmd::FilePrint));
        setUserPrompts(nullptr);
        QVERIFY(readText(home_.file("scan.pdf")).startsWith("%PDF"));
        if (QString shots = qEnvironmentVariable("ORVALIS_SHOTS"); !shots.isEmpty())
            QFile::copy(home_.file("scan.pdf"), shots + "/printed-linescan.pdf");
        QProcess pdfinfo;
        pdfinfo.start("pdfinfo", {home_.file("scan.pdf")});
        QVERIFY(pdfinfo.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(pdfinfo.readAllStandardOutput())
                    .contains(QRegularExpression("Pages:\\s+1\\n")));
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", home_.file("scan.pdf"), "-"});
        QVERIFY(pdftotext.waitForFinished(20000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The header, the picture's axis and the velocity chart's axis, the velocity line's label.
        for (const char* expected : {"Chart : Linescan", "Traces : scan2D", "scan2D", "cbv", "/s"})
            QVERIFY2(text.contains(expected), expected);
    }

    void theLivePictureFeedsRowsWhileTheCameraRuns() {
        settings().setString("miravel", "devicename", SyntheticDeviceName);
        settings().setInt("fgip", "show", 0);
        settings().setInt("fgip1", "show", 0);
        std::unique_ptr<ZBasicfgView> live(ZBasicfgView::create());
        QVERIFY(live);
        live->show();
        live->run();
        QTRY_VERIFY_WITH_TIMEOUT(live->framesDrawn() >= 2, 10000);
        CDimList& list = live->document().currentDimList();
        list.Add({100, 200}, 1);
        list.at(0)->AddPoint({400, 200});
        auto waitFrames = [&](int n) {
            const int until = live->framesDrawn() + n;
            QTRY_VERIFY_WITH_TIMEOUT(live->framesDrawn() >= until, 10000);
        };

        std::unique_ptr<ZlineScanView> scan(showLineScan(*live));
        QVERIFY(scan);
        ZlineScanDoc& doc = scan->document();
        QCOMPARE(doc.source(), static_cast<const void*>(live.get()));
        // One row per live frame, at the camera's frame rate.
        QTRY_VERIFY_WITH_TIMEOUT(doc.rowsInOrder().size() >= 6, 10000);
        QCOMPARE(doc.timePerRow(), 1.0 / fgSettings().fps);
        // Asked again while it runs, the same window comes forward; no other view may take the scan over.
        QCOMPARE(showLineScan(*live), scan.get());
        std::string error;
        const int otherView = 0;
        QVERIFY(!doc.setupScan(&otherView, doc.line(), 25, false, error));
        QCOMPARE(error, std::string(LineScanText::InUse));

        // The camera stops: so does the scan, and running the camera again does not restart it.
        live->stop();
        const size_t stoppedAt = doc.rowsInOrder().size();
        QCOMPARE(doc.source(), nullptr);
        live->run();
        waitFrames(5);
        QCOMPARE(doc.rowsInOrder().size(), stoppedAt);

        // Linescan now starts a new scan; closing its window ends it while the camera goes on.
        std::unique_ptr<ZlineScanView> second(showLineScan(*live));
        QVERIFY(second && second.get() != scan.get());
        QTRY_VERIFY_WITH_TIMEOUT(second->document().rowsInOrder().size() >= 3, 10000);
        second.reset();
        waitFrames(3);
        QVERIFY(live->isLive());

        // A frozen picture gives one row and no more.
        live->stop();
        std::unique_ptr<ZlineScanView> frozen(showLineScan(*live));
        QVERIFY(frozen);
        live->run();
        waitFrames(5);
        QCOMPARE(int(frozen->document().rowsInOrder().size()), 1);
        live->stop();
    }

    // scripts/screenshots.sh runs this under Xvfb with a synthetic flow video and
    // a line along one of its capillaries: the video with its line beside the
    // line-scan window, Hough lines over the space-time image.
    void screenshots() {
        const QString shots = qEnvironmentVariable("ORVALIS_SHOTS"),
                      video = qEnvironmentVariable("ORVALIS_SHOT_VIDEO");
        const QStringList line = qEnvironmentVariable("ORVALIS_SHOT_LINE").split(',');
        if (shots.isEmpty() || video.isEmpty() || line.size() != 4) QSKIP("only for scripts/screenshots.sh");
        std::unique_ptr<CDidoRedView> view(CDidoRedView::open(video.toStdString()));
        QVERIFY(view);
        view->video().quiet = true;
        CDimList& list = view->document().currentDimList();
        list.Add({line[0].toInt(), line[1].toInt()}, 1);
        list.at(0)->AddPoint({line[2].toInt(), line[3].toInt()});
        view->goToFrame(0);
        view->setGeometry(10, 10, 340, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        std::unique_ptr<ZlineScanView> scan(showLineScan(*view));
        QVERIFY(scan);
        for (int i = 1; i < view->video().movie->count; ++i) view->goToFrame(i);
        scan->setGeometry(360, 10, 820, 640);
        scan->show();
        QVERIFY(QTest::qWaitForWindowExposed(scan.get()));
        QVERIFY(scan->onCommand(LineScanCmd::HoughTransform));
        QTest::qWait(300);
        QVERIFY(QGuiApplication::primaryScreen()
                    ->grabWindow(0, 0, 0, 1190, 660)
                    .save(shots + "/linescan-video.png"));
    }

private:
    // A video window on a 24-frame flow movie with a line along the cells, at its first frame.
    std::unique_ptr<CDidoRedView> flowVideo(const QString& name) {
        auto video = std::make_unique<CDidoRedDoc>();
        video->quiet = true;
        video->OnNewDocument();
        if (!video->importMovie(writeFlowMovie(home_.file(name), 24))) return nullptr;
        video->fps = 25;
        auto view = std::make_unique<CDidoRedView>(std::move(video));
        CDimList& list = view->document().currentDimList();
        list.Add({4, 20}, 1);
        list.at(0)->AddPoint({59, 20});
        view->goToFrame(0);
        return view;
    }

    ProgramHome home_;
    std::vector<QWidget*> hosted_;
};

QTEST_MAIN(LineScanViewTest)
#include "LineScanViewTest.moc"
