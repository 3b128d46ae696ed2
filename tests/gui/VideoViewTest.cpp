// The video window: playback on its timer (advancing, looping, stopping at the
// end), the frame slider and status panes, and a long command's progress
// window with its Cancel button.
#include "GuiTestSupport.h"

#include "core/analysis/filters/FilterCommands.h"
#include "core/dynamic/VideoCommands.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/RunProgress.h"
#include "gui/shell/WindowHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <map>

namespace {
// A movie file of `n` grey 64 x 48 frames; frame i is filled with 10 * i.
std::string writeMovie(const QString& path, int n) {
    std::FILE* f = std::fopen(path.toStdString().c_str(), "wb");
    auto words = [f](std::initializer_list<int32_t> w) {
        for (int32_t v : w) std::fwrite(&v, 4, 1, f);
    };
    // Ten 32-bit words in the machine's byte order come before the frames.
    words({-23, -2, 36, 0, 0, 64, 48, 0, 0, 0});
    for (int i = 0; i < n; ++i) {
        // One byte per pixel, 64 * 48 = 3072 bytes per frame; uint8_t(10 * i) wraps past i = 25,
        // so the six frames used here hold 0 to 50.
        std::vector<uint8_t> frame(64 * 48, uint8_t(10 * i));
        std::fwrite(frame.data(), 1, frame.size(), f);
    }
    // The two words after the frames start with the frame count.
    words({n, 0});
    std::fclose(f);
    return path.toStdString();
}
} // namespace

class VideoViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Points the program's paths into this test's own home folder, once for all tests.
        initAppPaths(home_.dir.filePath("orvalis").toStdString(), "orvalis");
        // Status-bar text is caught in panes_ by pane index, so tests can read what each pane was
        // last given.
        setStatusPaneHost([this](int pane, const QString& text) { panes_[pane] = text; });
    }

    void init() {
        auto doc = std::make_unique<CDidoRedDoc>();
        doc->quiet = true;
        doc->OnNewDocument();
        // Each test starts from a fresh six-frame movie, so frame i shows grey level 10 * i.
        QVERIFY(doc->importMovie(writeMovie(home_.file("clip.mve"), 6)));
        doc->playbackInterval = 5;
        view_ = new CDidoRedView(std::move(doc));
        view_->resize(300, 260);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_));
    }
    void cleanup() {
        // Cleared so a movie changed by a test is not treated as unsaved when the view is deleted.
        view_->video().SetModifiedFlag(false);
        delete view_;
    }

    void playbackAdvancesAndStopsAtTheEndOnFrameZero() {
        view_->goToFrame(2);
        QCOMPARE(view_->frameSlider()->value(), 2);
        std::vector<int> shown;
        // Connected after the view was built, so each tick records the frame the view has just
        // moved to: from frame 2 the first entry is 3.
        connect(view_->playTimer(), &QTimer::timeout, this,
                [&] { shown.push_back(view_->video().currentFrame()); });
        QVERIFY(view_->onCommand(VideoCmd::Play));
        QVERIFY(view_->playTimer()->isActive());
        QTRY_VERIFY(!view_->playTimer()->isActive());
        // Playback runs 3, 4, 5, then wraps to frame 0 and stops there instead of going on.
        QCOMPARE(shown, (std::vector<int>{3, 4, 5, 0}));
        QCOMPARE(view_->video().currentFrame(), 0);
        QCOMPARE(view_->frameSlider()->value(), 0);
        QCOMPARE(panes_[4], QString("Image# 000/006"));
    }

    void loopWrapsUntilStopped() {
        view_->goToFrame(4);
        QVERIFY(view_->onCommand(VideoCmd::Loop));
        bool checked = false, enabled = false;
        // commandState reports through its reference arguments; Loop must be both enabled and
        // checked while looping.
        QVERIFY(view_->commandState(VideoCmd::Loop, enabled, checked));
        QVERIFY(enabled && checked);
        int wraps = 0, previous = 4;
        // A wrap is a tick whose frame is lower than the one before; starting at 4, the first
        // comes at 5 to 0.
        connect(view_->playTimer(), &QTimer::timeout, this, [&] {
            if (view_->video().currentFrame() < previous) ++wraps;
            previous = view_->video().currentFrame();
        });
        // Two wraps prove playback passed the last frame twice without stopping, unlike Play.
        QTRY_VERIFY(wraps >= 2);
        QVERIFY(view_->playTimer()->isActive());
        QVERIFY(view_->onCommand(VideoCmd::Loop)); // the same command stops
        QVERIFY(!view_->playTimer()->isActive());
        QVERIFY(!view_->playback().looping());
    }

    void stepsSliderAndStatusPanes() {
        // Steps from frame 0, where init leaves the movie.
        view_->onCommand(VideoCmd::StepForward);
        view_->onCommand(VideoCmd::StepForward);
        QCOMPARE(view_->video().currentFrame(), 2);
        QCOMPARE(view_->videoStatusText(4), QString("Image# 002/006"));
        // The field pane shows twice the frame index here: frame 2 gives field 4.
        QCOMPARE(view_->videoStatusText(5), QString("Field#   4"));
        QCOMPARE(panes_[8], QString("00:00.07"));
        view_->frameSlider()->setValue(5);
        // Moving the slider alone changes the current frame; frame 5 holds 10 * 5 = 50.
        QCOMPARE(view_->video().currentFrame(), 5);
        QCOMPARE(view_->video().GetImage()->row(0)[0], 50);
        view_->onCommand(VideoCmd::StepForward); // past the last frame: frame 0
        QCOMPARE(view_->video().currentFrame(), 0);
        view_->onCommand(VideoCmd::FasterStep);
        view_->onCommand(VideoCmd::FasterStep);
        QCOMPARE(view_->playback().stepMark(), std::string(">>x4"));
        view_->onCommand(VideoCmd::FirstFrame);
        QCOMPARE(view_->video().currentFrame(), 0);
    }

    void cancellingTheProgressWindowLeavesTheMovieAsItWas() {
        const QString temporary = home_.file("clipA.mve");
        // The run opens a progress window and is still going when onCommand returns.
        QVERIFY(view_->onCommand(32906)); // Negative, over every frame
        RunProgress* progress = view_->progress();
        QVERIFY(progress);
        QVERIFY(progress->dialog()->isVisible());
        // Nothing else may change the frames meanwhile.
        bool enabled = true, checked = false;
        // While the run is open, Play must report itself disabled.
        QVERIFY(view_->commandState(VideoCmd::Play, enabled, checked));
        QVERIFY(!enabled);
        // The first push button in the dialog is taken as Cancel.
        auto* cancel = progress->dialog()->findChild<QPushButton*>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The progress window goes away only once the run has wound down, so this waits on the
        // event loop.
        QTRY_VERIFY(!view_->progress());
        // A cancelled run leaves no temporary file, the movie path unchanged and frame 3 still at
        // 30.
        QVERIFY(!QFile::exists(temporary));
        QCOMPARE(view_->video().moviePath, home_.path("clip.mve"));
        QCOMPARE(view_->video().frameCount(), 6);
        view_->goToFrame(3);
        QCOMPARE(view_->video().GetImage()->row(0)[0], 30);

        // Run to the end, it writes the temporary the video then shows.
        QVERIFY(view_->onCommand(32906));
        // Left alone, the same run finishes and the view then shows clipA.mve, whose frame 3 is
        // 255 - 30 = 225.
        QTRY_VERIFY(!view_->progress());
        QCOMPARE(view_->video().moviePath, temporary.toStdString());
        view_->goToFrame(3);
        QCOMPARE(view_->video().GetImage()->row(0)[0], 255 - 30);
        // Removed so a later run does not find it already there.
        QFile::remove(temporary);
    }

    void frameWideThresholdIsTheStillThresholdOnEveryFrame() {
        CDidoRedDoc& doc = view_->video();
        // The expected frames below are filtered over this same rectangle at the same level 25.
        doc.roi = {8, 4, 40, 30};
        std::vector<CZRimage> expected(6);
        for (int i = 0; i < 6; ++i) {
            // A negative return from getImage is failure.
            QVERIFY(doc.movie->getImage(i, expected[size_t(i)]) >= 0);
            FilterParameters p;
            p.level = 25;
            QVERIFY(applyFilter(expected[size_t(i)], {8, 4, 40, 30}, FilterCommand::Threshold, p));
        }
        // A zero-delay timer runs on a later event-loop pass, once onCommand has opened the
        // threshold dialog; it sets level 25 and presses OK without a user.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "SimpleThreshold") {
                    d->findChild<QSlider*>("level")->setValue(25); // previews on the frame shown
                    d->accept();
                }
        });
        QVERIFY(view_->onCommand(findFilterCommand("threshold")->id));
        QTRY_VERIFY(!view_->progress());
        // Every row of every frame, pixels outside the ROI included, must match the still filter
        // byte for byte; 64 bytes make one row.
        for (int i = 0; i < 6; ++i) {
            CZRimage frame;
            QVERIFY(doc.movie->getImage(i, frame) >= 0);
            for (int y = 0; y < 48; ++y)
                QVERIFY2(std::memcmp(frame.row(y), expected[size_t(i)].row(y), 64) == 0,
                         qPrintable(QString("frame %1 row %2").arg(i).arg(y)));
        }
        // The finished run writes clipA.mve as in the progress test, so it is removed here too.
        QFile::remove(home_.file("clipA.mve"));
    }

private:
    // One home folder serves all tests; init writes clip.mve into it each time.
    ProgramHome home_;
    CDidoRedView* view_ = nullptr;
    std::map<int, QString> panes_;
};

QTEST_MAIN(VideoViewTest)
#include "VideoViewTest.moc"
