// The chart window: traces drawn in their colours, zoom, scroll and a dragged
// selection changing what shows, commands from the chart's menu, markers,
// chart files opening, printing to PDF, and the windows an image opens
// (a grey-level profile that follows its line, the histogram, a line scan).
#include "GuiTestSupport.h"

#include "core/analysis/ImageCommands.h"
#include "core/charts/ChartCommands.h"
#include "core/charts/ChartDocuments.h"
#include "core/linescan/ZlineScanDoc.h"
#include "core/shell/AppPaths.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/charts/ChartAxisWindow.h"
#include "gui/charts/ImageCharts.h"
#include "gui/charts/ZchartView.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {
constexpr uint32_t Red = 0x0000FF, Blue = 0xFF0000;

// A double trace of `n` samples from `f`, `xStep` apart, starting at `start`.
std::unique_ptr<ZRTrace> makeTrace(const char* name, uint32_t n, double xStep, double start, uint32_t colour,
                                   double (*f)(double)) {
    auto t = std::make_unique<ZRTrace>(8, n);
    for (uint32_t i = 0; i < n; ++i) t->vector->set(i, f(i * xStep));
    t->name = name, t->xUnits = "s", t->yUnits = "mV";
    t->xStep = xStep, t->startMs = int32_t(std::lround(start * 1000)), t->colour = colour;
    t->dispYScale = 0.01; // 1 mV over 100 pixels
    return t;
}

std::unique_ptr<ZchartDoc> twoTraceChart() {
    auto doc = std::make_unique<CReviewDoc>();
    doc->quiet = true;
    doc->OnNewDocument();
    doc->SetTitle("two traces");
    // A sine over 0..50 s and a ramp over 50..100 s.
    doc->addTrace(makeTrace("sine", 500, 0.1, 0, Red, [](double x) { return 1.5 + std::sin(x); }));
    doc->addTrace(makeTrace("ramp", 500, 0.1, 50, Blue, [](double x) { return x / 20; }));
    doc->SetModifiedFlag(false);
    return doc;
}

// Pixels of the colour inside the plot.
int countColour(ZchartView& view, QColor colour) {
    const QImage shot = view.grab(view.plotRect()).toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == colour;
    return n;
}

// Presses OK of the next modal dialog once `fill` has filled it.
void answerDialog(std::function<void(QDialog&)> fill) {
    QTimer::singleShot(0, [fill] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        fill(*dialog);
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            box->button(QDialogButtonBox::Ok)->click();
        else
            dialog->accept();
    });
}

std::unique_ptr<ZBasicDoc> gradientImage() {
    auto doc = std::make_unique<ZBasicDoc>();
    doc->quiet = true;
    doc->OnNewDocument();
    doc->SetTitle("gradient");
    doc->image = std::make_unique<CZRimage>(64, 48, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) doc->image->setPixel(x, y, uint8_t(x * 2 + y));
    return doc;
}
} // namespace

class ChartViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        initAppPaths(home_.dir.filePath("orvalis").toStdString(), "orvalis");
        setWindowHost([this](QWidget* view, const QString&) {
            hosted_.push_back(view);
            view->show();
        });
    }

    void twoTracesDrawInTheirColoursAndZoomChangesWhatShows() {
        ZchartView view(twoTraceChart());
        view.resize(800, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Shown whole at first: both traces.
        QVERIFY(countColour(view, Qt::red) > 100);
        QVERIFY(countColour(view, Qt::blue) > 100);
        QCOMPARE(view.chartViewport().xLeft, 0.0);
        QVERIFY(std::fabs(view.chartViewport().xAt(view.chartViewport().width) - 100.0) < 1e-9);

        // Zoomed onto the first 40 s only the sine is left.
        view.showRange(0, 40);
        QVERIFY(countColour(view, Qt::red) > 100);
        QCOMPARE(countColour(view, Qt::blue), 0);
        // Scrolled right by a whole view: 40..80 s shows the end of the sine and the ramp.
        view.scrollPixels(view.chartViewport().width);
        QVERIFY(std::fabs(view.chartViewport().xLeft - 40.0) < 1e-9);
        QVERIFY(countColour(view, Qt::blue) > 100);
        // The axis windows follow: ticks of a 40 s span, labelled in seconds.
        QCOMPARE(view.xAxisWindow()->startValue, view.chartViewport().xLeft);
        QCOMPARE(view.xAxisWindow()->axis.caption(), std::string("seconds"));
        QCOMPARE(view.yAxisWindow()->axis.caption(), std::string("sine (mV)"));

        // The x axis window's plus mark zooms in around the middle, Home shows all again.
        const double span = view.chartViewport().xScale;
        QTest::mouseClick(view.xAxisWindow(), Qt::LeftButton, {}, view.xAxisWindow()->plusMark().center());
        QVERIFY(std::fabs(view.chartViewport().xScale - span / 2) < 1e-12);
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(view.chartViewport().xLeft, 0.0);
    }

    void aDraggedSelectionIsShownAndZoomedTo() {
        ZchartView view(twoTraceChart());
        view.resize(800, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect plot = view.plotRect();
        const ChartViewport& v = view.chartViewport();
        const int y = plot.center().y();
        const QPoint from(plot.left() + 100, y), to(plot.left() + 300, y);
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
        ZchartDoc& doc = view.document();
        QVERIFY(doc.selection.has_value());
        QVERIFY(std::fabs(doc.selection->first - v.xAt(100)) < 1e-9);
        QVERIFY(std::fabs(doc.selection->second - v.xAt(300)) < 1e-9);
        QVERIFY(view.statusText(2).startsWith("selected"));
        QVERIFY(countColour(view, QColor(205, 220, 250)) > 1000); // the band behind the traces

        bool enabled = false, checked = false;
        QVERIFY(view.commandState(ChartCmd::ZoomSelection, enabled, checked) && enabled);
        const std::pair<double, double> selected = *doc.selection;
        QVERIFY(view.onCommand(ChartCmd::ZoomSelection));
        QVERIFY(std::fabs(v.xLeft - selected.first) < 1e-9);
        QVERIFY(std::fabs(v.xAt(v.width) - selected.second) < 1e-9);

        // A click clears the selection and puts the cursor there; the status reads the trace under it.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(plot.left() + 50, y));
        QVERIFY(!doc.selection);
        QVERIFY(view.cursorX().has_value());
        QVERIFY(view.statusText(0).startsWith("x = "));
        QVERIFY(view.statusText(1).startsWith("sine = "));
    }

    void commandsOfTheChartMenuRun() {
        ZchartView view(twoTraceChart());
        view.resize(600, 300);
        view.show();
        ZchartDoc& doc = view.document();
        // Every entry of the chart's menu is answered by the view or its document.
        for (int id : chartMenu()) {
            if (id == 0) continue;
            bool enabled = false, checked = false;
            QVERIFY2(view.commandState(id, enabled, checked), qPrintable(QString::number(id)));
        }
        // Hide trace (the main toolbar's button) hides the active trace and shows checked.
        QVERIFY(view.onCommand(ShellCmd::HideTrace));
        bool enabled = false, checked = false;
        QVERIFY(view.commandState(ShellCmd::HideTrace, enabled, checked) && checked);
        QCOMPARE(countColour(view, Qt::red), 0);
        QVERIFY(view.onCommand(ShellCmd::HideTrace));
        // Tab makes the ramp active; Differentiate adds its derivative and makes that active.
        QTest::keyClick(&view, Qt::Key_Tab);
        QCOMPARE(doc.activeTrace, 1);
        QVERIFY(view.onCommand(ChartCmd::Differentiate));
        QCOMPARE(int(doc.traceCount()), 3);
        QCOMPARE(doc.active()->name, std::string("dy/dx of ramp"));
        // Contrast up halves the y units per pixel of the active trace.
        const double scale = doc.active()->dispYScale;
        QVERIFY(view.onCommand(ShellCmd::ContrastUp));
        QCOMPARE(doc.active()->dispYScale, scale / 2);

        // Space puts a marker at the cursor; Edit Marker changes it through its dialog.
        view.setCursorX(12.5);
        QTest::keyClick(&view, Qt::Key_Space);
        QCOMPARE(int(doc.markers.size()), 1);
        QCOMPARE(doc.markers.at(0)->position, 12.5);
        answerDialog([](QDialog& d) {
            d.findChild<QLineEdit*>("text")->setText("bolus");
            d.findChild<QLineEdit*>("position")->setText("20");
        });
        QVERIFY(view.onCommand(ChartCmd::EditMarker));
        QCOMPARE(doc.markers.at(0)->text, std::string("bolus"));
        QCOMPARE(doc.markers.at(0)->position, 20.0);

        // Trace properties apply what the dialog collected.
        answerDialog([](QDialog& d) {
            d.findChild<QLineEdit*>("name")->setText("slope");
            d.findChild<QLineEdit*>("xStep")->setText("0.2");
        });
        QVERIFY(view.onCommand(ChartCmd::Properties));
        QCOMPARE(doc.active()->name, std::string("slope"));
        QCOMPARE(doc.active()->xStep, 0.2);

        // Copy puts the active trace on the clipboard as text.
        QVERIFY(view.onCommand(ShellCmd::EditCopy));
        QVERIFY(!QApplication::clipboard()->text().isEmpty());
    }

    void chartFilesOpenInTheChartWindowAndPrintToPdf() {
        auto doc = twoTraceChart();
        doc->insertMarker(30, "start");
        const std::string path = home_.path("two.zr1");
        QVERIFY(doc->OnSaveDocument(path));
        std::unique_ptr<ZchartView> view(ZchartView::open(path));
        QVERIFY(view);
        QVERIFY(dynamic_cast<CReviewDoc*>(&view->document()));
        QCOMPARE(int(view->document().traceCount()), 2);
        QCOMPARE(int(view->document().markers.size()), 1);
        QCOMPARE(view->windowTitle(), QString("two.zr1"));
        QVERIFY(!ZchartView::open(home_.path("missing.zr1")));

        ScriptedPrompts prompts;
        prompts.saveAs = home_.path("two.pdf");
        setUserPrompts(&prompts);
        view->document().quiet = false;
        view->resize(700, 350);
        QVERIFY(view->printToChosenDevice());
        setUserPrompts(nullptr);
        QVERIFY(readText(home_.file("two.pdf")).startsWith("%PDF"));
        // scripts/screenshots.sh keeps the page to look at.
        if (QString shots = qEnvironmentVariable("ORVALIS_SHOTS"); !shots.isEmpty())
            QFile::copy(home_.file("two.pdf"), shots + "/printed-chart.pdf");
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", home_.file("two.pdf"), "-"});
        QVERIFY(pdftotext.waitForFinished(20000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const char* expected : {"Chart : two.zr1", "Trace : sine", "seconds"})
            QVERIFY2(text.contains(expected), expected);
        QVERIFY(view->headerLines().contains("Chart : two.zr1"));
    }

    void theGreyLevelProfileFollowsTheImagesLine() {
        ZBasicView image(gradientImage());
        image.show();
        CDimList& list = image.document().currentDimList();
        list.Add({0, 10}, 1);
        list.at(0)->AddPoint({20, 10});
        ZchartView* chart = showGreyLevelProfile(image);
        QVERIFY(chart);
        ZRTrace* profile = chart->document().trace(0);
        QVERIFY(profile);
        // Along row 10 from x = 0: grey 2x + 10.
        QCOMPARE(profile->vector->getDouble(0), 10.0);
        QCOMPARE(profile->vector->getDouble(5), 20.0);
        // The line moves down by 10 rows: the profile is made again from the new line.
        list.at(0)->points = {{0, 20}, {30, 20}};
        image.document().UpdateAllViews(nullptr, ZBasicDoc::HintDimensionList);
        profile = chart->document().trace(0);
        QCOMPARE(profile->vector->getDouble(0), 20.0);
        QVERIFY(profile->size() > 21);
        // The same command again brings the same window forward.
        QCOMPARE(showGreyLevelProfile(image), chart);
        QVERIFY(!chart->document().IsModified());
        delete chart;
    }

    void histogramAndLineScanOpenFromTheImage() {
        ZBasicView image(gradientImage());
        ZchartView* histogram = showHistogram(image);
        QVERIFY(histogram);
        const ZRTrace* counts = histogram->document().trace(0);
        QCOMPARE(int(counts->size()), 256);
        double total = 0;
        for (uint32_t i = 0; i < 256; ++i) total += counts->vector->getDouble(i);
        QCOMPARE(total, 64.0 * 48.0);
        delete histogram;

        // Without a line the line scan says why; with one it opens holding the first row.
        ScriptedPrompts prompts;
        setUserPrompts(&prompts);
        image.document().quiet = false;
        QVERIFY(!showLineScan(image));
        QCOMPARE(prompts.messages.back(), std::string(LineScanText::EmptyLine));
        setUserPrompts(nullptr);
        CDimList& list = image.document().currentDimList();
        list.Add({0, 0}, 1);
        list.at(0)->AddPoint({40, 0});
        ZlineScanView* scan = showLineScan(image);
        QVERIFY(scan);
        QVERIFY(dynamic_cast<ZlineScanDoc*>(&scan->document()));
        delete scan;
    }

private:
    ProgramHome home_;
    std::vector<QWidget*> hosted_;
};

QTEST_MAIN(ChartViewTest)
#include "ChartViewTest.moc"
