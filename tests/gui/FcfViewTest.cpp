// The flow commands of the video window: "Calculate FCF" opens one FCF window
// per block and writes the results rows; the FCF window switches maps and
// masks and recalculates from its dialog.
#include "GuiTestSupport.h"

#include "core/db/CResultDoc.h"
#include "core/dynamic/VideoCommands.h"
#include "core/dynamic/flow/FcfCommands.h"
#include "core/shell/AppPaths.h"
#include "gui/db/CResultView.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/FcfView.h"
#include "gui/dynamic/RunProgress.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {
// A movie file of `n` grey 64 x 48 frames whose left 16 columns flicker between 40 and 160.
std::string writeMovie(const QString& path, int n) {
    // The file holds ten 4-byte header words, then n frames of 64 x 48 one-byte pixels, then two
    // closing words starting with the frame count. fwrite stores the words in host byte order.
    std::FILE* f = std::fopen(path.toStdString().c_str(), "wb");
    auto words = [f](std::initializer_list<int32_t> w) {
        for (int32_t v : w) std::fwrite(&v, 4, 1, f);
    };
    words({-23, -2, 36, 0, 0, 64, 48, 0, 0, 0});
    // Each frame is grey 100 except columns 0..15, which are 40 on even frames and 160 on odd
    // ones, so only that strip changes between frames.
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> frame(64 * 48, 100);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 16; ++x) frame[size_t(y * 64 + x)] = uint8_t(i % 2 ? 160 : 40);
        std::fwrite(frame.data(), 1, frame.size(), f);
    }
    words({n, 0});
    std::fclose(f);
    return path.toStdString();
}
} // namespace

class FcfViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        initAppPaths(home_.dir.filePath("orvalis").toStdString(), "orvalis");
        // Windows that the commands open are only collected here, not shown, so the test can find
        // them in hosted_.
        setWindowHost([this](QWidget* view, const QString&) { hosted_.push_back(view); });
    }

    void calculateFcfOpensAWindowPerBlockAndTheWindowRecalculates() {
        auto doc = std::make_unique<CDidoRedDoc>();
        doc->quiet = true; // the block question takes its default: the whole video
        doc->OnNewDocument();
        // Eight frames from the helper make the left strip alternate four times between 40 and
        // 160.
        QVERIFY(doc->importMovie(writeMovie(home_.file("clip.mve"), 8)));
        auto* video = new CDidoRedView(std::move(doc));
        video->show();
        bool enabled = false, checked = false;
        QVERIFY(video->commandState(VideoCmd::CalculateFcf, enabled, checked));
        QVERIFY(enabled);
        QVERIFY(video->onCommand(VideoCmd::CalculateFcf));
        // onCommand returns while the view still holds a progress object; QTRY_VERIFY polls until
        // it is gone.
        QTRY_VERIFY(!video->progress());
        fcfview* fcf = nullptr;
        CResultView* table = nullptr;
        // For each window type, the last hosted window of that type is the one kept.
        for (QWidget* w : hosted_) {
            if (auto* f = qobject_cast<fcfview*>(w)) fcf = f;
            if (auto* t = qobject_cast<CResultView*>(w)) table = t;
        }
        QVERIFY(fcf);
        QVERIFY(table); // the rows show in the "FCF-Results" window too
        QCOMPARE(table->document().GetTitle(), std::string(FcfResultsTitle));
        QCOMPARE(int(table->document().rowCount), 1);
        QVERIFY(video->video().results);
        // The video document holds the same single results row as the results window.
        QCOMPARE(int(video->video().results->rowCount), 1);

        fcfdoc& d = fcf->fcf();
        QVERIFY(fcf->onCommand(FcfCmd::ShowFlux));
        QVERIFY(fcf->commandState(FcfCmd::ShowFlux, enabled, checked));
        QVERIFY(checked);
        // With the flux map shown, column 2 lies in the flickering strip and has a value above 0.
        // Column 40 lies in the steady grey 100 and stays 0.
        QVERIFY(d.image->row(0)[2] > 0);
        QCOMPARE(int(d.image->row(0)[40]), 0);

        // The dialog only collects: threshold above every mask value empties the map.
        QTimer::singleShot(0, this, [] {
            // The dialog is looked up by its object name, first among the application's children
            // and then among the top-level widgets.
            auto* dialog = qApp->findChild<QDialog*>("fcfRecalculate");
            if (!dialog)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == "fcfRecalculate") dialog = qobject_cast<QDialog*>(w);
            QVERIFY(dialog);
            dialog->findChild<QDoubleSpinBox*>("threshold")->setValue(1e6);
            dialog->accept();
        });
        // onCommand returns once the dialog closes. The threshold it collected is then in the
        // document, and because it is above every mask value the FCD comes out as 0 percent.
        QVERIFY(fcf->onCommand(FcfCmd::Recalculate));
        QCOMPARE(d.threshold, 1e6);
        QCOMPARE(d.results().fcdPercent, 0.0);

        // Both windows are deleted here, the table after being marked unmodified. The video stays
        // open for the FCD-line step.
        delete fcf;
        table->document().SetModifiedFlag(false);
        delete table;

        // FCD by line drawing: a line drawn on the FCD list puts its density in the history.
        QVERIFY(video->onCommand(VideoCmd::FcdLines));
        QVERIFY(video->commandState(VideoCmd::FcdLines, enabled, checked));
        QVERIFY(checked);
        QWidget* area = video->viewport();
        // A press at (5, 5), ten moves of (3, 2) each with the button held, and a release at (35,
        // 25) draw a single line.
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
        for (int i = 1; i <= 10; ++i) {
            QMouseEvent move(QEvent::MouseMove, QPointF(5 + 3 * i, 5 + 2 * i),
                             area->mapToGlobal(QPointF(5 + 3 * i, 5 + 2 * i)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(area, &move);
        }
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(35, 25));
        QCOMPARE(video->video().lists[ZBasicDoc::FcdList].GetCount(), 1);
        QVERIFY(QString::fromStdString(video->video().history).contains("functional capillary density = "));
        // Giving the same command again turns FCD line drawing off.
        QVERIFY(video->onCommand(VideoCmd::FcdLines));
        QVERIFY(video->commandState(VideoCmd::FcdLines, enabled, checked));
        QVERIFY(!checked);

        video->video().SetModifiedFlag(false);
        delete video;
    }

private:
    ProgramHome home_;
    std::vector<QWidget*> hosted_;
};

QTEST_MAIN(FcfViewTest)
#include "FcfViewTest.moc"
