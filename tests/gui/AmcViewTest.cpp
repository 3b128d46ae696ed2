// The video window's movement correction: the parameters dialog, the run with
// display and its Cancel, the AMC regions drawn on a frame, the correlation
// windows, and the manual drag and track modes.
#include "GuiTestSupport.h"

#include "core/analysis/view/ImageTools.h"
#include "core/dynamic/VideoCommands.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/RunProgress.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {
// W and H are the size of every frame. Margin is the border of world kept around a frame, so a cut
// moved by up to 16 pixels either way stays inside: the last row read is 47 + 16 + 16 = 79, the
// world's last row.
constexpr int W = 64, H = 48, Margin = 16;

// A movie file of `n` grey 64 x 48 frames cut from one smooth random world;
// frame i is cut `shift(i)` away from the world's centre.
std::string writeShakenMovie(const QString& path, int n, int (*shift)(int)) {
    // Smooth blobs for the coarse levels and grain for the fine ones.
    const int ww = W + 2 * Margin, wh = H + 2 * Margin, cell = 7, gw = ww / cell + 2;
    // A fixed seed makes the world, and so every expected offset, the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coarse(40, 220), fine(-25, 25);
    // A grid of 15 x 13 coarse values (96 / 7 + 2 by 80 / 7 + 2). The extra columns and rows hold
    // the right and lower neighbours that the last, partial cell reads.
    std::vector<int> grid(size_t(gw) * (wh / cell + 2));
    for (int& g : grid) g = coarse(random);
    std::vector<uint8_t> world(size_t(ww) * wh);
    for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x) {
            // Coarse value at grid column i, row j.
            auto at = [&](int i, int j) { return grid[size_t(j) * gw + i]; };
            const int gx = x / cell, gy = y / cell, fx = x % cell, fy = y % cell;
            // Bilinear blend inside a 7-pixel cell, with weights summing to cell * cell = 49. For
            // x = 10, gx = 1 and fx = 3, so top = g(1) * 4 + g(2) * 3.
            const int top = at(gx, gy) * (cell - fx) + at(gx + 1, gy) * fx;
            const int bottom = at(gx, gy + 1) * (cell - fx) + at(gx + 1, gy + 1) * fx;
            // The blend is divided by 49, then grain in [-25, 25] is added and the sum clamped to
            // a byte, so neighbouring pixels differ at fine levels too.
            const int v = (top * (cell - fy) + bottom * fy) / (cell * cell) + fine(random);
            world[size_t(y) * ww + x] = uint8_t(std::clamp(v, 0, 255));
        }
    std::FILE* f = std::fopen(path.toStdString().c_str(), "wb");
    // Writes each value as 4 raw bytes in host byte order.
    auto words = [f](std::initializer_list<int32_t> w) {
        for (int32_t v : w) std::fwrite(&v, 4, 1, f);
    };
    // A ten-word header, with the frame width and height as its sixth and seventh words.
    words({-23, -2, 36, 0, 0, W, H, 0, 0, 0});
    std::vector<uint8_t> frame(size_t(W) * H);
    for (int i = 0; i < n; ++i) {
        // The same shift is applied to x and y, so a shifted frame moves diagonally against the
        // world.
        const int s = shift(i);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                frame[size_t(y) * W + x] = world[size_t(y + Margin + s) * ww + x + Margin + s];
        // One byte per pixel, rows in order, W * H bytes per frame.
        std::fwrite(frame.data(), 1, frame.size(), f);
    }
    // Trailer: the frame count followed by a zero word.
    words({n, 0});
    std::fclose(f);
    return path.toStdString();
}

// No motion: every frame is the same cut.
int still(int) {
    return 0;
}
int wobble(int i) {
    // Steps through -1, 0 and 1, each held for three frames. Frames 0-2 get -1, 3-5 get 0, 6-8 get
    // +1, and the pattern repeats every nine frames.
    return (i / 3) % 3 - 1;
}

// Runs `edit` on the dialog named `name` once it is shown.
void whenShown(const char* name, std::function<void(QDialog&)> edit) {
    // A zero timer fires on the next event-loop pass, which here is the modal loop of the dialog
    // that the following command opens, so this must be called just before that command.
    QTimer::singleShot(0, [name, edit] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == name && d->isVisible()) {
                // Only the first visible dialog with that name is edited.
                edit(*d);
                return;
            }
        // QFAIL records the failure and returns from this lambda, not from the test slot.
        QFAIL("the dialog did not show");
    });
}

// Reads the frame fresh and returns its x origin and frame y origin. (-999, -999) marks a frame
// that getImage could not read.
QPoint offsetOf(CDidoRedDoc& doc, int frame) {
    CZRimage image; // a frame not read yet keeps the offsets of its file
    return doc.movie->getImage(frame, image) < 0 ? QPoint(-999, -999)
                                                 : QPoint(image.xOrigin, image.frameYOrigin());
}
} // namespace

// Each test slot builds its own view with open(), and cleanup() deletes it. home_ holds the movie
// and settings files, view_ the window under test, and opened_ the titles of windows the view
// asked to open.
class AmcViewTest : public QObject {
    Q_OBJECT
private slots:
    // Settings and paths live under the test's home directory. The window host records each title
    // the view would open and discards the widget, so tests check opened_ instead of real windows.
    void initTestCase() {
        initAppPaths(home_.dir.filePath("orvalis").toStdString(), "orvalis");
        setWindowHost([this](QWidget* w, const QString& title) {
            opened_.push_back(title);
            w->deleteLater();
        });
    }

    // Runs after every slot. The document is marked unmodified before deletion, and the tool is
    // reset because the region tests switch it away from Select.
    void cleanup() {
        if (view_) {
            view_->video().SetModifiedFlag(false);
            delete view_;
            view_ = nullptr;
        }
        opened_.clear();
        setCurrentTool(Tool::Select);
    }

    // Sets every control, accepts, and checks that each value lands under the "movement" section.
    // A default of -99 exposes any key left unwritten.
    void parametersDialogWritesEveryKey() {
        open(6, still);
        whenShown("AmcParameters", [](QDialog& d) {
            d.findChild<QButtonGroup*>("newRgnOld")->button(2)->click();
            d.findChild<QButtonGroup*>("basemethod")->button(1)->click();
            d.findChild<QButtonGroup*>("method")->button(2)->click();
            d.findChild<QDoubleSpinBox*>("threshold")->setValue(21.5);
            d.findChild<QDoubleSpinBox*>("ref")->setValue(40);
            d.findChild<QDoubleSpinBox*>("amclimit2")->setValue(30);
            d.findChild<QSpinBox*>("window")->setValue(35);
            d.findChild<QSpinBox*>("range")->setValue(12);
            d.findChild<QSpinBox*>("limit")->setValue(60);
            d.findChild<QSpinBox*>("step")->setValue(4);
            d.findChild<QSpinBox*>("resolution")->setValue(2);
            d.findChild<QSpinBox*>("lowpass")->setValue(0);
            d.findChild<QCheckBox*>("autothreshold")->setChecked(false);
            d.findChild<QCheckBox*>("restart")->setChecked(false);
            d.findChild<QCheckBox*>("showProgress")->setChecked(false);
            d.accept();
        });
        // onCommand returns true when the dialog is accepted and false when it is rejected.
        QVERIFY(view_->onCommand(VideoCmd::AmcParameters));
        const SettingsStore& s = settings();
        const std::pair<const char*, double> expected[] = {
            {"newRgnOld", 2},     {"basemethod", 1}, {"method", 2},      {"threshold", 21.5},
            {"ref", 40},          {"amclimit2", 30}, {"window", 35},     {"range", 12},
            {"limit", 60},        {"step", 4},       {"resolution", 2},  {"lowpass", 0},
            {"autothreshold", 0}, {"restart", 0},    {"showProgress", 0}};
        // Checkboxes are stored as numbers, so unchecked reads back as 0.
        for (auto [key, value] : expected) QCOMPARE(s.getDouble("movement", key, -99), value);
        // Besides the settings, the document's own amc parameters take the accepted values.
        QCOMPARE(view_->video().amc.newRgnOld, 2);
        QCOMPARE(view_->video().amc.threshold, 21.5);

        // Cancel keeps everything.
        whenShown("AmcParameters", [](QDialog& d) {
            d.findChild<QSpinBox*>("window")->setValue(80);
            d.reject();
        });
        // Reject leaves the stored window at the accepted 35, not the 80 typed into the dialog.
        QVERIFY(!view_->onCommand(VideoCmd::AmcParameters));
        QCOMPARE(s.getDouble("movement", "window", -99), 35.0);
        // Later slots share this settings store, so these keys are put back. For example, the run
        // tests expect a progress dialog.
        QVERIFY(settings().setInt("movement", "newRgnOld", 0) &&
                settings().setInt("movement", "showProgress", 1));
        QVERIFY(settings().setInt("movement", "autothreshold", 1) &&
                settings().setInt("movement", "lowpass", 5));
    }

    // 600 wobbling frames keep the run going long enough to be cancelled mid-way.
    void runWithDisplayAdvancesFrameByFrameAndCancelStopsIt() {
        open(600, wobble);
        QVERIFY(view_->onCommand(VideoCmd::RunAmc));
        RunProgress* progress = view_->progress();
        QVERIFY(progress);
        QCOMPARE(progress->dialog()->windowTitle(), QString("Calculating Movement Correction"));
        QVERIFY(view_->video().amc.running());
        bool enabled = true, checked = false;
        // While a run is going, its command reports itself disabled.
        QVERIFY(view_->commandState(VideoCmd::RunAmc, enabled, checked));
        QVERIFY(!enabled); // a second start is refused
        // The window follows the run: the frame shown is the frame being aligned.
        QTRY_VERIFY(view_->video().currentFrame() >= 4);
        // The progress label names the image being aligned.
        QVERIFY(progress->dialog()->labelText().startsWith("aligning image "));
        QCOMPARE(view_->frameSlider()->value(), view_->video().currentFrame());
        // The only push button found on the progress dialog is clicked.
        QMetaObject::invokeMethod(progress->dialog()->findChild<QPushButton*>(), "click");
        // The cancel takes effect through the event loop, so the test waits for the progress
        // object to go.
        QTRY_VERIFY(!view_->progress());
        QVERIFY(!view_->video().amc.running());
        // The frames aligned before the cancel changed offsets, which marks the document modified.
        QVERIFY(view_->video().IsModified());
        // Frames the run did not reach keep their offsets.
        QCOMPARE(offsetOf(view_->video(), 599), QPoint(0, 0));
        // A log named after the movie plus ".amclog.txt" is written beside it, starting with a
        // method line.
        QVERIFY(readText(home_.file("clip.mve.amclog.txt")).startsWith("method,0\n"));
    }

    // The run with display must leave the same offsets, frame by frame, as amcWithoutDisplay on a
    // byte-identical copy of the movie.
    void runWithDisplayGoesToTheEndAsTheRunAtOnceDoes() {
        open(30, wobble);
        QVERIFY(view_->onCommand(VideoCmd::RunAmc));
        QTRY_VERIFY(!view_->progress());
        QCOMPARE(view_->video().currentFrame(), 0); // the run ends on frame 0
        // A second document with no view reads its own copy of the file.
        CDidoRedDoc atOnce;
        atOnce.quiet = true;
        atOnce.OnNewDocument();
        QVERIFY(QFile::copy(home_.file("clip.mve"), home_.file("same.mve")));
        QVERIFY(atOnce.importMovie(home_.path("same.mve")));
        QVERIFY(atOnce.amcWithoutDisplay());
        int moved = 0;
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(offsetOf(view_->video(), i), offsetOf(atOnce, i));
            // Wobble changes the cut every three frames. More than ten moved frames shows that
            // both runs really aligned, rather than agreeing by doing nothing.
            moved += offsetOf(atOnce, i) != QPoint(0, 0);
        }
        QVERIFY(moved > 10);
        QFile::remove(home_.file("same.mve"));
    }

    // Two clicks make a rectangle whose corners snap to 8: (10, 11) becomes (8, 8). The far corner
    // is pushed to 64 beyond it, giving (72, 72). The label is the frame shown when it was drawn,
    // here 2.
    void editedRegionsAreSnappedLabelledAndDriveTheRegionsRun() {
        open(12, still);
        view_->goToFrame(2);
        QVERIFY(view_->onCommand(VideoCmd::EditAmcRegions));
        CDidoRedDoc& doc = view_->video();
        // Region editing switches to the region tool and makes the shown AMC list current.
        QCOMPARE(currentTool(), int(Tool::AmcRegion));
        QCOMPARE(doc.currentList, int(ZBasicDoc::AmcList));
        QVERIFY(!doc.lists[ZBasicDoc::AmcList].hidden);
        // Entering region editing stores newRgnOld as 1, although the first slot left it at 0.
        QCOMPARE(settings().getInt("movement", "newRgnOld", 0), 1);
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({10, 11}));
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({30, 20}));
        const CDimList& regions = doc.lists[ZBasicDoc::AmcList];
        QCOMPARE(regions.GetCount(), 1);
        const CDim& rect = *regions.at(0);
        QCOMPARE(rect.label, std::string("2"));
        QCOMPARE(rect.points.size(), size_t(2));
        QCOMPARE(QPoint(rect.points[0].x, rect.points[0].y), QPoint(8, 8));   // snapped down to 8
        QCOMPARE(QPoint(rect.points[1].x, rect.points[1].y), QPoint(72, 72)); // pushed out to 64
        // The same command toggles editing off, hiding the list and returning to the user list and
        // the Select tool.
        QVERIFY(view_->onCommand(VideoCmd::EditAmcRegions));
        QCOMPARE(currentTool(), int(Tool::Select));
        QVERIFY(doc.lists[ZBasicDoc::AmcList].hidden);
        QCOMPARE(doc.currentList, int(ZBasicDoc::UserList));

        // The correlation of the regions opens with the base they make.
        QVERIFY(view_->onCommand(VideoCmd::AmcRegionsCorrelation));
        // Only titles containing the movie's name are kept. The first is the correlation window
        // and the second the base file the regions make.
        opened_ = opened_.filter("clip"); // the dimension list window came with the region
        QCOMPARE(opened_.size(), qsizetype(2));
        QVERIFY(opened_[0].endsWith("-AMCcorrelation"));
        QVERIFY(opened_[1].endsWith("clip-AMCbase.cs1"));
        // Opening the region correlation leaves no AMC run going.
        QVERIFY(!doc.amc.running());
    }

    // Regions are stored in frame pixels, so drawing over a frame placed at (8, 16) must give the
    // same corners as the previous slot.
    void regionsLieInTheirFramesPixelsWhereverTheFrameIsPlaced() {
        open(12, still);
        CDidoRedDoc& doc = view_->video();
        // Offsets (8, 16) for the frames that setOffsets's last two arguments select, frame 2
        // among them.
        doc.movie->setOffsets(8, 16, 2, 3);
        view_->goToFrame(2);
        QVERIFY(view_->onCommand(VideoCmd::EditAmcRegions));
        // Drawn over the frame where it lies: the same frame pixels as on a
        // frame without offsets.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({10 + 8, 11 + 16}));
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({30 + 8, 20 + 16}));
        CDimList& regions = doc.lists[ZBasicDoc::AmcList];
        QCOMPARE(regions.GetCount(), 1);
        CDim& rect = *regions.at(0);
        QCOMPARE(QPoint(rect.points[0].x, rect.points[0].y), QPoint(8, 8));
        QCOMPARE(QPoint(rect.points[1].x, rect.points[1].y), QPoint(72, 72));
        // Blue makes the edge the only non-grey pixels on a grey movie, and current = -1 leaves no
        // region current.
        rect.colour = 0x0000FF;
        regions.current = -1;
        // Its left edge (frame column 8) is drawn where that column of frame 2
        // lies, on frame 2 and on any other frame shown, and it follows the
        // frame when a run moves it.
        const struct {
            int shown;
            QPoint offsets, edge, notEdge;
        } cases[] = {{2, {8, 16}, {16, 40}, {24, 40}},
                     {0, {8, 16}, {16, 40}, {8, 24}},
                     {2, {-8, 8}, {0, 32}, {16, 40}},
                     {5, {-8, 8}, {0, 32}, {16, 40}}};
        for (const auto& c : cases) {
            // Frame 2 is moved each time, but the shown frame may differ; the edge follows frame 2
            // in every case.
            doc.movie->setOffsets(c.offsets.x(), c.offsets.y(), 2, 3);
            view_->goToFrame(c.shown);
            const QString what = QString("frame %1 shown, frame 2 at %2,%3")
                                     .arg(c.shown)
                                     .arg(c.offsets.x())
                                     .arg(c.offsets.y());
            // The message names the case that failed.
            QVERIFY2(regionEdgeAt({c.edge.x(), c.edge.y()}), qPrintable(what));
            QVERIFY2(!regionEdgeAt({c.notEdge.x(), c.notEdge.y()}), qPrintable(what));
        }
    }

    // Correlate on frame 3 opens a window titled for frames 3 and 4 and leaves the shown frame at
    // 3.
    void correlateShowsTheRmsMap() {
        open(6, still);
        view_->goToFrame(3);
        QVERIFY(view_->onCommand(VideoCmd::Correlate)); // a quiet video takes the proposed numbers
        QCOMPARE(opened_.size(), qsizetype(1));
        QVERIFY(opened_[0].endsWith("-correlation 3-4"));
        QCOMPARE(view_->video().currentFrame(), 3);
    }

    // rangeLast = 5 bounds the drag: a drag on frame 2 moves frames 2, 3 and 4 by (+5, -3), and
    // frame 5 stays put.
    void dragMovesTheFrameAndLaterOnesUnlessShiftIsHeld() {
        open(6, still);
        CDidoRedDoc& doc = view_->video();
        doc.rangeLast = 5;
        view_->goToFrame(2);
        QVERIFY(view_->onCommand(VideoCmd::DragImage));
        // Dragging from (20, 20) to (25, 17) is a vector of (+5, -3).
        drag({20, 20}, {25, 17}, {});
        for (int i = 0; i < 6; ++i)
            QCOMPARE(offsetOf(doc, i), i >= 2 && i < 5 ? QPoint(5, -3) : QPoint(0, 0));
        QCOMPARE(doc.GetImage()->xOrigin, 5); // drawn where it was dragged
        // With Shift held at release, only the shown frame moves: frame 2 goes from (5, -3) by
        // (-2, 0) to (3, -3), and frame 3 keeps (5, -3).
        drag({20, 20}, {18, 20}, Qt::ShiftModifier);
        QCOMPARE(offsetOf(doc, 2), QPoint(3, -3));
        QCOMPARE(offsetOf(doc, 3), QPoint(5, -3));
        QVERIFY(doc.IsModified());
        // The image tools are back once the mode is off.
        QVERIFY(view_->onCommand(VideoCmd::DragImage));
        // Toggling the mode off ends dragging.
        QVERIFY(!view_->manualCorrection().dragging());
    }

    // Track mode moves the frame under the held button. Stepping while the button is held carries
    // the vector to the new frame and clears the old one. On release, the frames after the current
    // one get the opposite vector and the current frame returns to zero.
    void trackCarriesTheVectorAcrossFramesAndTakesItOffLaterOnes() {
        open(6, still);
        CDidoRedDoc& doc = view_->video();
        view_->goToFrame(1);
        QVERIFY(view_->onCommand(VideoCmd::TrackMovement));
        bool enabled = false, checked = false;
        // Tracking and dragging are separate modes: drag is not checked.
        QVERIFY(view_->commandState(VideoCmd::DragImage, enabled, checked) && !checked);
        const QPoint from = view_->viewportPoint({20, 20});
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({24, 22}));
        QCOMPARE(offsetOf(doc, 1), QPoint(4, 2));
        view_->onCommand(VideoCmd::StepForward);
        view_->onCommand(VideoCmd::StepForward);
        QCOMPARE(offsetOf(doc, 1), QPoint(0, 0));
        QCOMPARE(offsetOf(doc, 3), QPoint(4, 2));
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({24, 22}));
        // After release, frames 4 and 5 hold (-4, -2) and frames 0-3 hold (0, 0).
        for (int i = 0; i < 6; ++i) QCOMPARE(offsetOf(doc, i), i > 3 ? QPoint(-4, -2) : QPoint(0, 0));
    }

    // scripts/screenshots.sh runs this under Xvfb with a synthetic video:
    // the parameters dialog, the regions being edited and a run mid-way.
    void screenshots() {
        // Both the output folder and the video come from the environment, and the slot is skipped
        // without them.
        const QString shots = qEnvironmentVariable("ORVALIS_SHOTS"),
                      video = qEnvironmentVariable("ORVALIS_SHOT_VIDEO");
        if (shots.isEmpty() || video.isEmpty()) QSKIP("only for scripts/screenshots.sh");
        view_ = CDidoRedView::open(video.toStdString());
        QVERIFY(view_);
        view_->video().quiet = true;
        view_->setGeometry(10, 10, 700, 560);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_));
        auto screen = [&](const QString& name) {
            QTest::qWait(300);
            // The grab covers the screen's top-left 900 x 700, which holds the view and the moved
            // dialog.
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 900, 700).save(shots + "/" + name));
        };
        whenShown("AmcParameters", [&](QDialog& d) {
            d.move(200, 40);
            screen("amc-parameters.png");
            d.reject();
        });
        view_->onCommand(VideoCmd::AmcParameters);

        view_->goToFrame(5);
        QVERIFY(view_->onCommand(VideoCmd::EditAmcRegions));
        // Two complete rectangles are drawn on frame 5.
        for (auto [a, b] : {std::pair<DimPoint, DimPoint>{{40, 40}, {140, 120}}, {{180, 60}, {260, 150}}}) {
            QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint(a));
            QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint(b));
        }
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({150, 170}));
        // A third region is started and left open so the shot shows one being drawn; finishDrawing
        // ends it before editing is turned off.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({60, 160}));
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({150, 220}));
        view_->viewport()->update();
        screen("amc-regions.png");
        view_->tools().finishDrawing(*view_->toolTarget());
        QVERIFY(view_->onCommand(VideoCmd::EditAmcRegions));

        // Region editing stored newRgnOld as 1, so it is set back to 0 before the run.
        settings().setInt("movement", "newRgnOld", 0);
        view_->goToFrame(0);
        QVERIFY(view_->onCommand(VideoCmd::RunAmc));
        // The shot is taken once the run has reached frame 30.
        QTRY_VERIFY(view_->video().currentFrame() >= 30);
        screen("amc-running.png");
        if (view_->progress()) view_->progress()->cancelNow();
    }

private:
    // Each call rewrites clip.mve in the home directory and gives the view ownership of a new
    // document. The window must be exposed before any viewport point or grab is used.
    void open(int frames, int (*shift)(int)) {
        auto doc = std::make_unique<CDidoRedDoc>();
        doc->quiet = true;
        doc->OnNewDocument();
        QVERIFY(doc->importMovie(writeShakenMovie(home_.file("clip.mve"), frames, shift)));
        view_ = new CDidoRedView(std::move(doc));
        view_->resize(300, 260);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_));
    }

    // A coloured pixel of a region's vertical edge near this image point.
    bool regionEdgeAt(DimPoint p) {
        // Repaints before grabbing so the grab shows the current offsets and shown frame.
        view_->viewport()->update();
        const QImage shown = view_->viewport()->grab().toImage();
        const QPoint at = view_->viewportPoint(p);
        // Searches three columns by seven rows, a wider reach along the vertical edge than across
        // it.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = at + QPoint(dx, dy);
                if (!shown.rect().contains(q)) continue;
                const QColor c = shown.pixelColor(q);
                // Movie pixels are grey, so any pixel with unequal channels belongs to a drawn
                // region.
                if (c.red() != c.green() || c.green() != c.blue()) return true;
            }
        return false;
    }

    // The press carries no modifiers, and the given ones apply only to the release, where Shift
    // takes effect. The midpoint move gives the view an intermediate position before the end.
    void drag(DimPoint from, DimPoint to, Qt::KeyboardModifiers release) {
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint(from));
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({(from.x + to.x) / 2, (from.y + to.y) / 2}));
        QTest::mouseMove(view_->viewport(), view_->viewportPoint(to));
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, release, view_->viewportPoint(to));
    }

    // The test's home directory, holding the settings, the movie and the files runs write beside
    // it.
    ProgramHome home_;
    // The view under test, owned here and deleted in cleanup.
    CDidoRedView* view_ = nullptr;
    // Titles recorded by the window host since the last cleanup.
    QStringList opened_;
};

// Creates the application object and runs every private slot in order, so the settings restored by
// the first slot reach the later ones.
QTEST_MAIN(AmcViewTest)
#include "AmcViewTest.moc"
