// The video window's analyses: averages opening image windows, the flying-spot
// window, and the unattended runs of the command line that save their results
// beside the video.
#include "GuiTestSupport.h"

#include "app/CBasicApp.h"
#include "app/CBasicMainFrame.h"
#include "core/acquisition/FocusMeasure.h"
#include "core/analysis/filters/FocusMeasureSwitch.h"
#include "core/dimensions/CDimList.h"
#include "core/dynamic/VideoCommands.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"
#include "core/shell/ShellCommands.h"
#include "core/synth/SynthVideo.h"
#include "gui/analysis/ImageDialogs.h"
#include "gui/charts/ZchartView.h"
#include "gui/db/CResultView.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/RunProgress.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {
// A movie file of a shaken synthetic nailfold video, 64 x 48, offsets all 0.
std::string writeShakenMovie(const QString& path, int n) {
    // A fixed shake and seed make every call render the same frames, so file names and frame
    // counts in the tests are predictable.
    SynthVideoParams p;
    p.frames = n;
    p.width = 64;
    p.height = 48;
    p.shake = 2;
    p.seed = 11;
    SynthVideo video;
    video.start(p);
    // The movie is written byte by byte. The header goes first, then each frame's 48 rows of 64
    // bytes, then a trailer.
    std::FILE* f = std::fopen(path.toStdString().c_str(), "wb");
    // Writes each value as 4 bytes in the machine's own byte order.
    auto words = [f](std::initializer_list<int32_t> w) {
        for (int32_t v : w) std::fwrite(&v, 4, 1, f);
    };
    words({-23, -2, 36, 0, 0, 64, 48, 0, 0, 0});
    CZRimage frame;
    for (int i = 0; i < n; ++i) {
        video.renderFrame(i, frame);
        for (int y = 0; y < 48; ++y) std::fwrite(frame.row(y), 1, 64, f);
    }
    // The trailer starts with the frame count.
    words({n, 0});
    std::fclose(f);
    return path.toStdString();
}

// A video document "name.dcs" over a new movie "name.mve".
std::string writeVideo(const ProgramHome& home, const QString& name, int n) {
    // Imports the freshly written movie into a new video document and saves it as name.dcs beside
    // the movie. The result is an empty string on any failure, which callers check with empty().
    CDidoRedDoc doc;
    doc.quiet = true;
    doc.OnNewDocument();
    if (!doc.importMovie(writeShakenMovie(home.file(name + ".mve"), n))) return {};
    const std::string path = home.path(name + ".dcs");
    return doc.OnSaveDocument(path) ? path : std::string();
}
} // namespace

// All tests share one program home set up once. Status pane texts go into panes_ and hosted
// windows into hosted_ and titles_, so tests read what would have been shown. cleanup deletes the
// hosted windows after each test and turns synchronous runs off again.
class VideoAnalysisTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        initAppPaths(home_.dir.filePath("orvalis").toStdString(), "orvalis");
        // Pane texts are kept by pane number; a later text for the same pane replaces the earlier
        // one.
        setStatusPaneHost([this](int pane, const QString& text) { panes_[pane] = text; });
        setWindowHost([this](QWidget* view, const QString& title) {
            hosted_.push_back(view);
            titles_.push_back(title);
        });
    }
    void cleanup() {
        // hosted_ holds raw pointers to the hosted widgets, which are deleted here after each
        // test.
        for (QWidget* w : hosted_) delete w;
        hosted_.clear();
        titles_.clear();
        RunProgress::setSynchronous(false);
    }

    // Averaging the whole video runs in the background and hosts one image window titled "<video
    // title> Av0-8" for frames 0 to 8. Run synchronously, averaging the frames in focus saves a
    // picture beside the video instead.
    void averagesOpenImageWindows() {
        const std::string path = writeVideo(home_, "avg", 8);
        QVERIFY(!path.empty());
        std::unique_ptr<CDidoRedView> view(CDidoRedView::open(path));
        QVERIFY(view);
        QVERIFY(view->onCommand(VideoCmd::AverageWhole));
        // The average finishes asynchronously, so this waits for the window to be hosted.
        QTRY_COMPARE(titles_.size(), qsizetype(1));
        QCOMPARE(titles_[0], QString::fromStdString(view->video().GetTitle()) + " Av0-8");
        QVERIFY(!view->progress());
        // The "divs" question answers with the stored value in batch work.
        RunProgress::setSynchronous(true);
        settings().setString("focus", "divs", "3");
        QVERIFY(view->onCommand(VideoCmd::AverageInFocus));
        // The file name is the video title, "inFocusAv0-8" and the extension ".cs1", in the
        // video's folder.
        QVERIFY(QFileInfo::exists(home_.file("avg inFocusAv0-8.cs1")));
    }

    // In synchronous batch work, the combined command saves both averages beside the video, shows
    // nothing and leaves the video unmodified.
    void amcThenAverageInBatchSavesEverythingBesideTheVideo() {
        const std::string path = writeVideo(home_, "batch", 10);
        std::unique_ptr<CDidoRedView> view(CDidoRedView::open(path));
        QVERIFY(view);
        RunProgress::setSynchronous(true);
        QVERIFY(view->onCommand(VideoCmd::AmcThenAverage));
        QVERIFY(QFileInfo::exists(home_.file("batch inFocusAv0-10.cs1")));
        QVERIFY(QFileInfo::exists(home_.file("batch Av0-10.cs1")));
        QVERIFY2(hosted_.empty(), "nothing is shown");
        QVERIFY(!view->video().IsModified());
        // A second run never overwrites the first run's pictures.
        QVERIFY(view->onCommand(VideoCmd::AmcThenAverage));
        // The second run's average takes the suffix "-1" rather than replacing "batch Av0-10.cs1".
        QVERIFY(QFileInfo::exists(home_.file("batch Av0-10-1.cs1")));
    }

    // With a horizontal line from (10, 20) to (50, 20) on the video and an empty results window
    // open, the velocity calculation adds one row there. The row's first cell is the video title
    // followed by " line1".
    void lineScanVelocitiesGoToTheOpenResultsWindow() {
        const std::string path = writeVideo(home_, "cbv", 8);
        std::unique_ptr<CDidoRedView> view(CDidoRedView::open(path));
        QVERIFY(view);
        CDimList& lines = view->video().currentDimList();
        const int line = lines.Add(DimPoint{10, 20}, 0);
        lines.at(line)->AddPoint(DimPoint{50, 20});
        lines.at(line)->Recalc();
        std::unique_ptr<CResultView> results(CResultView::open(""));
        results->show();
        RunProgress::setSynchronous(true);
        QVERIFY(view->onCommand(VideoCmd::CalculateCbv));
        QCOMPARE(results->document().rows.size(), size_t(1));
        QCOMPARE(QString::fromStdString(results->document().cellText(0, 0)),
                 QString::fromStdString(view->video().GetTitle() + " line1"));
    }

    // Run interactively, the focus check hosts one chart window and writes no file. Run as batch
    // work, it saves one chart file beside the video and hosts nothing more.
    void chartsOpenInChartWindowsAndBatchWorkSavesThem() {
        const std::string path = writeVideo(home_, "focus", 8);
        std::unique_ptr<CDidoRedView> view(CDidoRedView::open(path));
        QVERIFY(view);
        QVERIFY(view->onCommand(VideoCmd::FocusCheck));
        QTRY_COMPARE(titles_.size(), qsizetype(1));
        auto* chart = qobject_cast<ZchartView*>(hosted_[0]);
        QVERIFY(chart);
        QVERIFY(chart->document().traceCount() > 0);
        QVERIFY2(QDir(home_.dir.path()).entryList({"focus*.zr1"}).isEmpty(), "nothing saved unasked");
        // Batch work saves the chart beside the video and shows nothing.
        RunProgress::setSynchronous(true);
        QVERIFY(view->onCommand(VideoCmd::FocusCheck));
        // Still one: the hosted window counted here is the one from the first run.
        QCOMPARE(hosted_.size(), qsizetype(1));
        QCOMPARE(QDir(home_.dir.path()).entryList({"focus*.zr1"}).size(), qsizetype(1));
    }

    // The flying-spot command toggles a window placed from stored settings. A value typed while
    // frame 3 is shown is stored for frame 3 only. Toggling it again hides the window and saves
    // its new position.
    void flyingSpotWindowStoresTheTypedValue() {
        const std::string path = writeVideo(home_, "spot", 5);
        std::unique_ptr<CDidoRedView> view(CDidoRedView::open(path));
        view->show();
        CDidoRedDoc& doc = view->video();
        settings().setInt("fspotdlg", "left", 40);
        settings().setInt("fspotdlg", "top", 30);
        QVERIFY(view->onCommand(VideoCmd::FlyingSpotWindow));
        FlyingSpotWindow* window = view->flyingSpotWindow();
        QVERIFY(window && window->isVisible());
        bool enabled = false, checked = false;
        // While the window is visible, the command reports itself as checked.
        QVERIFY(view->commandState(VideoCmd::FlyingSpotWindow, enabled, checked));
        QVERIFY(checked);
        view->goToFrame(3);
        window->editMode()->setChecked(true);
        window->valueEdit()->setText("412.5");
        // setText does not emit editingFinished, so the signal is emitted by hand to make the
        // window take the value.
        emit window->valueEdit()->editingFinished();
        QCOMPARE(doc.flyingSpotValue(3), 412.5);
        QCOMPARE(doc.flyingSpotValue(2), 0.0);
        window->move(70, 80);
        QVERIFY(view->onCommand(VideoCmd::FlyingSpotWindow));
        QVERIFY(!window->isVisible());
        QCOMPARE(settings().getInt("fspotdlg", "left", 0), window->pos().x());
        doc.SetModifiedFlag(false);
    }

    // The settings dialog is modal, so its answers are filled in from a zero-delay timer that runs
    // once the dialog's event loop starts. A video window opened afterwards then shows the focus
    // measure in status pane 3. The stored measure is read back from settings.
    void focusSettingsDialogStoresTheMeasure() {
        settings().setInt("autofocuscontrol", "fmethod", 2);
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog && dialog->objectName() == "FocusSettings");
            dialog->findChild<QCheckBox*>("method4")->setChecked(true);
            dialog->findChild<QCheckBox*>("method2")->setChecked(false);
            dialog->findChild<QLineEdit*>("threshold")->setText("3");
            dialog->findChild<QLineEdit*>("box")->setText("80");
            dialog->findChild<QCheckBox*>("enable")->setChecked(true); // the focus pane
            dialog->accept();
        });
        // The call blocks in the modal dialog until the timer callback accepts it.
        QVERIFY(runFocusSettingsDialog(nullptr));
        // The focus pane of a window shows the picture's measure.
        const std::string path = writeVideo(home_, "pane", 3);
        std::unique_ptr<CDidoRedView> view(CDidoRedView::open(path));
        view->resize(200, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTest::mouseMove(view->viewport(), QPoint(20, 20));
        QTRY_VERIFY(panes_[3].startsWith("focus="));
        // The focus pane is switched off again, both in settings and in memory, once its text has
        // been seen.
        settings().setInt("focus", "enable", 0);
        focusMeasureEnabled() = false;
        FocusMeasure stored;
        stored.loadSettings();
        QCOMPARE(stored.methods, FocusMethod::Variance);
        QCOMPARE(stored.threshold, 3);
        // The box typed as 80 is stored as the fraction 0.8.
        QCOMPARE(stored.box, 0.8);
    }

    // "/m FILE": the movement correction runs without dialogs and the video keeps its offsets.
    void commandLineRunsAmcWithoutDisplay() {
        // The run keeps going after InitInstance returns. The test waits for the log file beside
        // the movie, then reopens the document until it has all 12 frames and at least one frame
        // offset that is not zero.
        ProgramHome home;
        const std::string path = writeVideo(home, "clip", 12);
        QVERIFY(!path.empty());
        CBasicApp app;
        QVERIFY(app.InitInstance({"/m", QString::fromStdString(path)}));
        QCOMPARE(app.batchMode, 1);
        QTRY_VERIFY(QFileInfo::exists(home.file("clip.mve.amclog.txt")));
        CDidoRedDoc reopened;
        reopened.quiet = true;
        // Reopening is retried because the correction may still be writing the video when the
        // first attempt is made.
        QTRY_VERIFY(reopened.OnOpenDocument(path) && reopened.movie && reopened.movie->count == 12 &&
                    anyOffset(*reopened.movie));
        QVERIFY(readText(home.file("orvalis.log")).contains("command line: /m "));
        app.mainFrame()->close();
        app.ExitInstance();
    }

    // "/P FILE": there is no panoramic image to make: it says so and ends.
    void panoramicActionIsNotAvailable() {
        // The command line action for panoramic images is refused and logged, and the frame hides
        // itself as the run ends.
        ProgramHome home;
        const std::string path = writeVideo(home, "pano", 3);
        CBasicApp app;
        QVERIFY(app.InitInstance({"/P", QString::fromStdString(path)}));
        QTRY_VERIFY(!app.mainFrame()->isVisible());
        QVERIFY(readText(home.file("orvalis.log"))
                    .contains(QString("command %1 (&Panoramic image) is not available yet\n")
                                  .arg(ShellCmd::Panoramic)));
        app.ExitInstance();
    }

private:
    // Returns true when any frame header has a nonzero x or y offset; a movie with no frames
    // returns false.
    static bool anyOffset(CZRMovie& movie) {
        for (int i = 0; i < movie.count; ++i)
            if (movie.frameHeader(i).x != 0 || movie.frameHeader(i).y != 0) return true;
        return false;
    }
    ProgramHome home_;
    std::vector<QWidget*> hosted_;
    std::vector<QString> titles_;
    std::map<int, QString> panes_;
};

QTEST_MAIN(VideoAnalysisTest)
#include "VideoAnalysisTest.moc"
