// The image window: tools from mouse events, the zoom ladder, status readings,
// calibration through its dialog, the dimension list window and printing.
#include "GuiTestSupport.h"

#include "core/analysis/ImageCommands.h"
#include "core/analysis/document/MagTable.h"
#include "core/analysis/view/ViewStatus.h"
#include "core/dimensions/CDimShapes.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/dimensions/ZDimDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/db/CResultView.h"
#include "gui/dimensions/ZDimView.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <typeinfo>

namespace {
// Builds a 200 x 150 grey image where pixel (x, y) holds (x + y) mod 256, so every reading is easy
// to predict: (123, 45) is 168 and (15, 20) is 35.
std::unique_ptr<ZBasicDoc> sampleDoc() {
    auto doc = std::make_unique<ZBasicDoc>();
    doc->quiet = true;
    doc->OnNewDocument();
    doc->SetTitle("sample");
    doc->image = std::make_unique<CZRimage>(200, 150, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) doc->image->setPixel(x, y, uint8_t((x + y) % 256));
    return doc;
}

// Clipboard contents that count how often their picture is decoded.
class CountingImageData : public QMimeData {
public:
    // The counter is mutable because retrieveData is const. It counts every data request, in any
    // format.
    mutable int decoded = 0;
    // Offers only the image format name, so whether paste is enabled can be judged from this list
    // without calling retrieveData.
    QStringList formats() const override { return {"application/x-qt-image"}; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        ++decoded;
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::gray);
        // Any other format is left to QMimeData's own lookup.
        return mimeType == "application/x-qt-image" ? QVariant(image)
                                                    : QMimeData::retrieveData(mimeType, type);
    }
};

// Fills the first modal dialog's line edits by object name and presses OK.
void answerDialog(std::map<QString, QString> values) {
    // Runs on the next event-loop turn, inside the modal dialog's loop. Names not found among the
    // line edits are skipped, and accept() is called directly rather than by pressing a button.
    QTimer::singleShot(0, [values] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (auto& [name, value] : values)
            if (auto* edit = dialog->findChild<QLineEdit*>(name)) edit->setText(value);
        dialog->accept();
    });
}
} // namespace

class ImageViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        initAppPaths(home_.dir.filePath("orvalis").toStdString(), "orvalis");
        // The focus setting is turned off once, for every test of this class.
        settings().setInt("focus", "enable", 0);
    }

    // Each test gets a fresh 420 x 320 view of the sample image. The Select tool is set through a
    // free function rather than on the view, so it is reset here.
    void init() {
        view_ = new ZBasicView(sampleDoc());
        view_->resize(420, 320);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_));
        setCurrentTool(Tool::Select);
    }
    // The document is marked unmodified before its view is deleted. Any dimension list window a
    // test opened is deleted too, so the next test starts without one.
    void cleanup() {
        view_->document().SetModifiedFlag(false);
        delete view_;
        delete ZDimView::current();
    }

    // The tools are checked at 1:1, enlarged at 5:4 and reduced at 3:4; the image coordinates must
    // come out the same at each zoom.
    void eachToolMakesItsDimensionFromMouseEvents_data() {
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::newRow("1:1") << 1 << 1;
        QTest::newRow("5:4") << 5 << 4;
        QTest::newRow("3:4") << 3 << 4;
    }
    void eachToolMakesItsDimensionFromMouseEvents() {
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        view_->setZoom({numerator, denominator});
        ZBasicDoc& doc = view_->document();
        CDimList& list = doc.currentDimList();
        // viewportPoint maps image coordinates to the viewport at the current zoom, so each click
        // names an image pixel.
        auto click = [&](int x, int y) {
            QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({x, y}));
        };
        view_->onCommand(DimCmd::DimensionLines);
        click(20, 20);
        // Between the two clicks of a line, the rubber band follows the mouse.
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({40, 30}));
        QVERIFY(view_->tools().rubberBand().has_value());
        click(50, 60);
        QCOMPARE(list.GetCount(), 1);
        QCOMPARE(list.at(0)->points[0], (DimPoint{20, 20}));
        QCOMPARE(list.at(0)->points[1], (DimPoint{50, 60}));

        view_->onCommand(DimCmd::Circle);
        // The two clicks are 20 pixels apart, and the expected area is 100 pi, a radius of 10, so
        // the clicks span a diameter.
        click(100, 100);
        click(120, 100);
        QCOMPARE(typeid(*list.at(1)), typeid(CDimCircle));
        QVERIFY(std::abs(list.at(1)->Area(1, 1) - 100 * M_PI) < 1e-6);

        view_->onCommand(DimCmd::Polygon);
        click(10, 10);
        click(30, 10);
        click(30, 30);
        // The double-click ends the polygon, which is then closed: its first and last points are
        // equal.
        QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({10, 30}));
        QCOMPARE(typeid(*list.at(2)), typeid(CDimPolygon));
        QCOMPARE(list.at(2)->points.front(), list.at(2)->points.back());

        view_->onCommand(DimCmd::Counting);
        click(70, 80);
        QCOMPARE(list.at(3)->count(), 1);
        QCOMPARE(list.at(3)->points[0], (DimPoint{70, 80}));

        view_->onCommand(DimCmd::FreehandLines);
        // Points land at x = 5, 10, 20, 30 and 40: the press and four moves make five points and
        // the release at 40 adds none. The length is 40 - 5 = 35.
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({5, 100}));
        for (int x = 10; x <= 40; x += 10) {
            QMouseEvent move(QEvent::MouseMove, view_->viewportPoint({x, 100}),
                             view_->viewport()->mapToGlobal(view_->viewportPoint({x, 100})), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view_->viewport(), &move);
        }
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({40, 100}));
        QCOMPARE(list.at(4)->count(), 5);
        QCOMPARE(list.at(4)->Length(1, 1), 35.0);

        view_->onCommand(ImageCmd::RoiTool);
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({60, 40}));
        QMouseEvent drag(QEvent::MouseMove, view_->viewportPoint({140, 120}),
                         view_->viewport()->mapToGlobal(view_->viewportPoint({140, 120})), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view_->viewport(), &drag);
        // While dragging, the status shows the ROI size: 140 - 60 by 120 - 40 = 80 x 80.
        QCOMPARE(view_->statusText(ViewPane::Dimension), QString("size= 80.0x 80.0"));
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({140, 120}));
        QCOMPARE(doc.roi, (ArchiveRect{60, 40, 140, 120}));

        // The origin and the crosshair tools each take the one clicked point.
        view_->onCommand(ImageCmd::Origin);
        click(33, 44);
        QCOMPARE(doc.origin, (ArchivePoint{33, 44}));
        view_->onCommand(ImageCmd::Crosshair);
        click(12, 24);
        QCOMPARE(doc.target, (ArchivePoint{12, 24}));
    }

    void roundRoiSquaresGrowsFromThePressAndIsDrawnAsACircle() {
        ZBasicDoc& doc = view_->document();
        // Yellowish pixels of the ROI pen within a box of the rendered picture.
        auto roiPixels = [this](int left, int top, int right, int bottom) {
            const QImage shown = view_->renderedImage();
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    n += c.red() > 200 && c.green() > 180 && c.blue() < c.red() - 100;
                }
            return n;
        };
        // Sums four 4 x 4 boxes, one at each corner, each reaching right and bottom inclusively. A
        // rectangle's pen crosses them; a circle inscribed in the square does not.
        auto cornerPixels = [&](const ArchiveRect& r) {
            return roiPixels(r.left, r.top, r.left + 4, r.top + 4) +
                   roiPixels(r.right - 3, r.top, r.right + 1, r.top + 4) +
                   roiPixels(r.left, r.bottom - 3, r.left + 4, r.bottom + 1) +
                   roiPixels(r.right - 3, r.bottom - 3, r.right + 1, r.bottom + 1);
        };

        // Turning the flag on squares an existing ROI about its centre: 79 x 41 becomes 40 x 40.
        doc.roi = {21, 30, 100, 71};
        QVERIFY(cornerPixels(doc.roi) > 0);
        bool enabled = false, checked = false;
        QVERIFY(view_->commandState(ImageCmd::RoundRoi, enabled, checked) && enabled && !checked);
        QVERIFY(view_->onCommand(ImageCmd::RoundRoi));
        // roundRoi holds {0, 0, 1, 1} while the flag is on, and the ROI becomes the 40 x 40 square
        // from (40, 30) to (80, 70).
        QCOMPARE(doc.roundRoi, (ArchiveRect{0, 0, 1, 1}));
        QCOMPARE(doc.roi, (ArchiveRect{40, 30, 80, 70}));
        QVERIFY(view_->commandState(ImageCmd::RoundRoi, enabled, checked) && checked);
        // Drawn as the circle in the square: nothing in the corners, the pen along the sides' middles.
        QCOMPARE(cornerPixels(doc.roi), 0);
        QVERIFY(roiPixels(40, 30, 81, 71) > 0);

        // Dragging grows the square on all four sides by the vertical movement only.
        view_->onCommand(ImageCmd::RoiTool);
        // The press at (100, 75) is the centre. The move to (160, 90) is 15 down, so the square
        // becomes 100 ± 15 by 75 ± 15 = {85, 60, 115, 90}; the 60 sideways is ignored.
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({100, 75}));
        QMouseEvent drag(QEvent::MouseMove, view_->viewportPoint({160, 90}),
                         view_->viewport()->mapToGlobal(view_->viewportPoint({160, 90})), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view_->viewport(), &drag);
        QVERIFY(view_->tools().rubberBand().has_value());
        // While dragging, the rubber band is drawn as an ellipse.
        QCOMPARE(int(view_->tools().rubberBand()->shape), int(RubberBand::Shape::Ellipse));
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({160, 90}));
        QCOMPARE(doc.roi, (ArchiveRect{85, 60, 115, 90}));
        QCOMPARE(cornerPixels(doc.roi), 0);

        // Off again: the ROI stays as it is and is a rectangle again.
        QVERIFY(view_->onCommand(ImageCmd::RoundRoi));
        QVERIFY(!doc.roiIsRound());
        QCOMPARE(doc.roi, (ArchiveRect{85, 60, 115, 90}));
        QVERIFY(cornerPixels(doc.roi) > 0);
    }

    void zoomLadderRoundTripsThroughTheCommands() {
        QCOMPARE(view_->statusText(ViewPane::Zoom), QString());
        // The ladder steps through 3:4, 1:1 and 5:4, and at 1:1 the zoom pane is empty. One zoom
        // in from 1:1 reads 125%, two zooms out pass 1:1 to reach 75%, and one zoom in returns to
        // 1:1.
        QVERIFY(view_->onCommand(ImageCmd::ZoomIn));
        QCOMPARE(view_->zoom(), (ViewZoom{5, 4}));
        QCOMPARE(view_->statusText(ViewPane::Zoom), QString("zoom= 125%"));
        QVERIFY(view_->onCommand(ImageCmd::ZoomOut));
        QVERIFY(view_->onCommand(ImageCmd::ZoomOut));
        QCOMPARE(view_->zoom(), (ViewZoom{3, 4}));
        QCOMPARE(view_->statusText(ViewPane::Zoom), QString("zoom=  75%"));
        QVERIFY(view_->onCommand(ImageCmd::ZoomIn));
        QCOMPARE(view_->zoom(), (ViewZoom{1, 1}));
        // Whatever the zoom, the pixel under the mouse is the one the status shows.
        view_->setZoom({25, 16});
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({123, 45}));
        QCOMPARE(view_->statusText(ViewPane::Pixel), QString("pixel=168"));
    }

    void statusPanesShowPositionPixelListAndMagnification() {
        ZBasicDoc& doc = view_->document();
        doc.origin = {10, 20};
        // Positions count from the origin, so (15, 20) - (10, 20) gives 5, 0 at magnification 1.
        // The dimension pane shows the image size.
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({15, 20}));
        QCOMPARE(view_->statusText(ViewPane::Position), QString("pos=    5,    0"));
        QCOMPARE(view_->statusText(ViewPane::Pixel), QString("pixel= 35"));
        QCOMPARE(view_->statusText(ViewPane::Dimension), QString("size=200.0x150.0"));
        QCOMPARE(view_->statusText(ViewPane::Magnification), QString("mag=1.000, 1.000"));
        // After calibration the position is scaled: (30 - 10) x 0.5 = 10.0 and (40 - 20) x 0.25 =
        // 5.0, printed with one decimal. With list 4 current, the dimension pane names that list
        // instead of a size.
        doc.SetMagnification(0.5, 0.25, "test", 0, false, false);
        doc.currentList = 4;
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({30, 40}));
        QCOMPARE(view_->statusText(ViewPane::Position), QString("pos= 10.0,  5.0"));
        QCOMPARE(view_->statusText(ViewPane::Dimension), QString("dimlist4 NN"));
        QCOMPARE(view_->statusText(ViewPane::Magnification), QString("mag=0.500, 0.250"));
    }

    void selectingTheActiveToolAgainReturnsToSelectAndChecksFollow() {
        bool enabled = false, checked = false;
        // Choosing Circle a second time returns to Select. Delete dimension is disabled here,
        // while Display brighter is enabled until a palette command is chosen.
        view_->onCommand(DimCmd::Circle);
        QVERIFY(view_->commandState(DimCmd::Circle, enabled, checked) && enabled && checked);
        view_->onCommand(DimCmd::Circle);
        QCOMPARE(currentTool(), int(Tool::Select));
        QVERIFY(view_->commandState(DimCmd::Circle, enabled, checked) && !checked);
        QVERIFY(view_->commandState(DimCmd::DeleteDim, enabled, checked) && !enabled);
        QVERIFY(view_->commandState(ImageCmd::DisplayBrighter, enabled, checked) && enabled);
        // After the second palette command is chosen, Display brighter is disabled and that
        // palette command shows checked.
        view_->onCommand(ImageCmd::PaletteCommands[1]);
        QVERIFY(view_->commandState(ImageCmd::DisplayBrighter, enabled, checked) && !enabled);
        QVERIFY(view_->commandState(ImageCmd::PaletteCommands[1], enabled, checked) && checked);
    }

    void calibrationThroughItsDialog() {
        ZBasicDoc& doc = view_->document();
        CDimList& list = doc.currentDimList();
        // A 200-pixel horizontal line and a 100-pixel vertical one, both given true lengths of
        // 100, yield xScale 100 / 200 = 0.5 and yScale 100 / 100 = 1.0.
        list.Add({0, 0}, 1);
        list.at(0)->AddPoint({200, 0});
        list.Add({0, 0}, 1);
        list.at(1)->AddPoint({0, 100});
        answerDialog({{"trueX", "100"}, {"trueY", "100"}, {"name", "x10 objective"}});
        QVERIFY(view_->onCommand(ImageCmd::Calibrate));
        QCOMPARE(doc.xScale, 0.5);
        QCOMPARE(doc.yScale, 1.0);
        QCOMPARE(doc.calibrated, 1);
        QCOMPARE(doc.magName, std::string("x10 objective"));
        QTest::mouseMove(view_->viewport(), view_->viewportPoint({20, 20}));
        QCOMPARE(view_->statusText(ViewPane::Magnification), QString("mag=0.500, 1.000"));
    }

    void dimensionListWindowFollowsTheDimensionsAndSavesCsv() {
        // No dimension list window exists before the first dimension, because cleanup of the
        // previous test deleted it.
        QVERIFY(!ZDimView::current());
        view_->onCommand(DimCmd::DimensionLines);
        auto click = [&](int x, int y) {
            QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->viewportPoint({x, y}));
        };
        // The line (10, 20) to (40, 60) has sides 30 and 40 and a length of 50, shown in column 3.
        click(10, 20);
        click(40, 60);
        ZDimView* dims = ZDimView::current();
        QVERIFY(dims); // shown when the first dimension arrives
        QTRY_VERIFY(dims->isVisible());
        QCOMPARE(dims->table()->rowCount(), 1);
        QCOMPARE(dims->table()->item(0, 3)->text(), QString("  50.00"));
        click(100, 100);
        click(100, 130);
        QCOMPARE(dims->table()->rowCount(), 2);
        // Column 0 numbers the rows from 1, and column 9 is headed "comments".
        QCOMPARE(dims->table()->item(1, 0)->text(), QString("2"));
        QCOMPARE(dims->table()->horizontalHeaderItem(9)->text(), QString("comments"));
        // Moving one dimension rewrites its row.
        view_->document().currentDimList().at(0)->Offset(5, 0);
        view_->refreshDimensionList(ZDimDoc::HintRow | 0);
        QCOMPARE(dims->table()->item(0, 1)->text(), QString("  15.00"));

        const std::string csv = home_.path("dims.csv");
        QVERIFY(dims->document().OnSaveDocument(csv));
        QString text = readText(QString::fromStdString(csv));
        // Rows end in CRLF and empty pieces are dropped. That leaves five lines: the header, the
        // two dimensions, the "Subject ID" line and one more.
        QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].startsWith("\"Line\",\"X\",\"Y\",\"Length\""));
        QVERIFY(lines[3].startsWith("\"Subject ID\""));
    }

    void dimensionListClosedByTheUserStaysClosedAndSaveAsAddsCsv() {
        auto click = [&](ZBasicView* v, int x, int y) {
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->viewportPoint({x, y}));
        };
        view_->onCommand(DimCmd::DimensionLines);
        click(view_, 10, 20);
        click(view_, 40, 60);
        ZDimView* dims = ZDimView::current();
        QVERIFY(dims);
        // Closed as its window closes in the program.
        dims->setAttribute(Qt::WA_DeleteOnClose);
        dims->close();
        QTRY_VERIFY(!ZDimView::current());
        // A line drawn after the user closed the window does not reopen it.
        click(view_, 50, 20);
        click(view_, 80, 60);
        QVERIFY(!ZDimView::current());

        // Asked for again, it shows the current list; a closed image takes its rows with it.
        QVERIFY(view_->onCommand(DimCmd::DimensionList));
        dims = ZDimView::current();
        QVERIFY(dims);
        QCOMPARE(dims->table()->rowCount(), 2);
        // Refreshing a second image switches the window to that image's single dimension. Deleting
        // that image then clears the rows from both the window and its document.
        auto* other = new ZBasicView(sampleDoc());
        other->document().currentDimList().Add({5, 5}, 0);
        other->refreshDimensionList(ZDimDoc::HintAll);
        QCOMPARE(dims->table()->rowCount(), 1);
        delete other;
        QCOMPARE(dims->table()->rowCount(), 0);
        QVERIFY(dims->document().rows.empty());

        // The window is switched back to this image's two rows before saving.
        view_->refreshDimensionList(ZDimDoc::HintAll);
        ScriptedPrompts prompts;
        prompts.saveAs = home_.path("widths");
        setUserPrompts(&prompts);
        // Save As answered with "widths" writes widths.csv: the extension is added, and no file
        // without it is made.
        const bool saved = dims->save(true);
        setUserPrompts(nullptr);
        QVERIFY(saved);
        QVERIFY(QFile::exists(home_.file("widths.csv")));
        QVERIFY(!QFile::exists(home_.file("widths")));
        QCOMPARE(dims->document().GetPathName(), home_.path("widths.csv"));
    }

    void pasteIsEnabledByTheClipboardsFormatsWithoutDecodingIt() {
        // The clipboard takes ownership of the mime data.
        auto* data = new CountingImageData;
        QApplication::clipboard()->setMimeData(data);
        bool enabled = false, checked = false;
        QVERIFY(view_->commandState(ShellCmd::EditPaste, enabled, checked));
        QVERIFY(enabled);
        // Enabling looked only at the formats, so decoded is still 0. Pasting then reads the 8 x 6
        // picture as the document's new image.
        QCOMPARE(data->decoded, 0);
        QVERIFY(view_->onCommand(ShellCmd::EditPaste));
        QCOMPARE(view_->document().GetImage()->width, 8);
        // Plain text offers no image format, so paste is disabled.
        QApplication::clipboard()->setText("no picture");
        QVERIFY(view_->commandState(ShellCmd::EditPaste, enabled, checked));
        QVERIFY(!enabled);
    }

    void textsOfOlderFilesShowTheirLetters() {
        ZBasicDoc& doc = view_->document();
        doc.currentDimList().Add({5, 5}, 0);
        doc.currentDimList().at(0)->label = "5 \xB5m"; // Windows-1252, as older files hold it
        // The history bytes use the same encoding, and the header shows its first line without the
        // CRLF.
        doc.history = "Gr\xF6\xDF"
                      "e\r\n";
        doc.calibrated = 1;
        doc.userUnits = "\xB5m";
        // The table's column 9 and the header lines must show these bytes converted to Unicode
        // letters.
        QVERIFY(view_->onCommand(DimCmd::DimensionList));
        QCOMPARE(ZDimView::current()->table()->item(0, 9)->text(), QString::fromUtf8("5 \u00B5m"));
        QCOMPARE(view_->headerSecondColumn().value(1), QString::fromUtf8("Gr\u00F6\u00DFe"));
        QVERIFY(view_->headerLines()
                    .filter("magnification")
                    .value(0)
                    .endsWith(QString::fromUtf8("\u00B5m / pixel")));
    }

    void magnificationAddToListKeepsTheEditedDate() {
        ZBasicDoc& doc = view_->document();
        // The date 1000000 given here must reach the table entry unchanged.
        doc.SetMagnification(0.5, 0.25, "x20", 1000000, false, false);
        const int before = MagTableCount();
        // Presses "Add to list" and then closes the dialog with reject, so only the list addition
        // takes effect.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == "Add to list") b->click();
            dialog->reject();
        });
        view_->onCommand(ImageCmd::Magnification);
        QCOMPARE(MagTableCount(), before + 1);
        Magnification added;
        QVERIFY(MagTableGet(before, added));
        QCOMPARE(added.name, std::string("x20"));
        QCOMPARE(added.date, 1000000);
    }

    void voronoiRowsGoToOneResultsWindow() {
        ZBasicDoc& doc = view_->document();
        // The directory setting points at the test's own folder and ends in a slash.
        settings().setString("settings", "directory", home_.dir.path().toStdString() + "/");
        // Puts a 5 x 5 grid of marks into list 0: y = 15..135 in steps of 30 and x = 20..180 in
        // steps of 40, 25 points in all.
        for (int y = 15; y < 150; y += 30)
            for (int x = 20; x < 200; x += 40) doc.lists[0].Add({x, y}, 0);
        bool enabled = false, checked = false;
        QVERIFY(view_->commandState(ImageCmd::Voronoi, enabled, checked));
        QVERIFY(enabled);
        // The command runs twice, and both rows go into a single "Voronoi-Results" window.
        QVERIFY(view_->onCommand(ImageCmd::Voronoi));
        QVERIFY(view_->onCommand(ImageCmd::Voronoi));
        std::vector<CResultView*> tables;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* r = qobject_cast<CResultView*>(w)) tables.push_back(r);
        QCOMPARE(tables.size(), size_t(1));
        QCOMPARE(tables[0]->document().GetTitle(), std::string("Voronoi-Results"));
        QCOMPARE(tables[0]->document().rows.size(), size_t(2));
        QVERIFY(doc.lists[ZBasicDoc::VoronoiList].GetCount() > 0);
        tables[0]->document().SetModifiedFlag(false);
        delete tables[0];

        // Find Capillaries counts the marks already there.
        QVERIFY(view_->onCommand(ImageCmd::FindCapillaries));
        QVERIFY(doc.resultText.find("capillary density") != std::string::npos);
    }

    void imageResultsRowsGoToTheirOwnWindow() {
        ZBasicDoc& doc = view_->document();
        // The first run, without an ROI, gives the "Whole" row. With the ROI {10, 10, 30, 20}, the
        // second row is "ROI" with 20 x 10 = 200.0 in column 2.
        QVERIFY(view_->onCommand(ImageCmd::ImageResults));
        doc.roi = {10, 10, 30, 20};
        QVERIFY(view_->onCommand(ImageCmd::ImageResults));
        std::vector<CResultView*> tables;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* r = qobject_cast<CResultView*>(w)) tables.push_back(r);
        QCOMPARE(tables.size(), size_t(1));
        CResultDoc& table = tables[0]->document();
        QCOMPARE(table.GetTitle(), std::string("Image-Results"));
        QCOMPARE(table.rows.size(), size_t(2));
        QCOMPARE(table.cellText(0, 0), std::string("sample"));
        QCOMPARE(table.cellText(0, 1), std::string("Whole"));
        QCOMPARE(table.cellText(1, 1), std::string("ROI"));
        QCOMPARE(table.cellText(1, 2), std::string("     200.0"));
        table.SetModifiedFlag(false);
        delete tables[0];
    }

    void capillaryToolsOpenTheirWindowsAndMarkMinima() {
        std::vector<ZBasicView*> opened;
        // The host collects the image windows these three commands open. It is cleared afterwards
        // so later windows are not recorded here.
        setWindowHost([&opened](QWidget* w, const QString&) {
            if (auto* v = qobject_cast<ZBasicView*>(w)) opened.push_back(v);
        });
        for (int id :
             {ImageCmd::ThresholdCapillaries, ImageCmd::ThresholdPreprocessCheck, ImageCmd::FindEightRegions})
            QVERIFY(view_->onCommand(id));
        setWindowHost({});
        QCOMPARE(opened.size(), size_t(3));
        // Each opened window is deleted after being marked unmodified; the third one is titled
        // from the image name with "-8region".
        QCOMPARE(opened[2]->document().GetTitle(), std::string("sample-8region"));
        for (ZBasicView* v : opened) {
            v->document().SetModifiedFlag(false);
            delete v;
        }

        // Minima within window, with the stored defaults as answers (a quiet document asks nobody).
        QVERIFY(view_->onCommand(ImageCmd::MinimaWithinWindow));
        QVERIFY(view_->document().history.find("minima") != std::string::npos);
        QVERIFY(view_->onCommand(ImageCmd::ApexFilter));
        QVERIFY(view_->document().history.find("filter apex") != std::string::npos);
    }

    void printedPageHasTheHeaderLines() {
        ZBasicDoc& doc = view_->document();
        doc.SetMagnification(0.5, 0.5, "test", 0, false, false);
        doc.history = "Invert\r\nLow pass (5x5)\r\n";
        doc.currentDimList().Add({10, 10}, 1);
        doc.currentDimList().at(0)->AddPoint({90, 90});
        // A high-resolution PDF written to a file lets pdftotext read the page back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = home_.file("page.pdf");
        printer.setOutputFileName(pdf);
        view_->print(printer);
        // scripts/screenshots.sh keeps the page to look at.
        if (QString shots = qEnvironmentVariable("ORVALIS_SHOTS"); !shots.isEmpty())
            QFile::copy(pdf, shots + "/printed-page.pdf");
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(pdftotext.waitForFinished(20000));
        // Text extraction drops repeated blanks and keeps typographic ligatures: compare without blanks.
        QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The "fi" ligature glyph is turned back into two letters and all blanks are removed on
        // both sides, so the spacing in the expected strings does not matter.
        text.replace(QChar(0xFB01), "fi").remove(' ');
        for (const char* expected : {"L u m i v e x", "NO DATABASE", "Filename :", "Image :",
                                     "magnification : x,    0.50  y,    0.50 um / pixel", "Print scale : x,",
                                     "Printed :", "Result:", "Notes", "Low pass (5x5)"})
            QVERIFY2(text.contains(QString(expected).remove(' ')),
                     qPrintable(QString(expected) + " not in:\n" + text));
    }

    void printedHeaderTakesItsFontFromTheSettings() {
        // The header is set to size 120. The settings are restored before any check, so a failing
        // check still leaves them restored for later tests.
        settings().setString("settings", "headerfont", "DejaVu Serif");
        settings().setInt("settings", "headerptsz", 120);
        settings().setString("settings", "overlayfont", "DejaVu Sans Mono");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = home_.file("fonts.pdf");
        printer.setOutputFileName(pdf);
        view_->print(printer);
        settings().setString("settings", "headerfont", "Arial");
        settings().setInt("settings", "headerptsz", 80);
        settings().setString("settings", "overlayfont", "Arial");
        QProcess pdffonts;
        pdffonts.start("pdffonts", {pdf});
        QVERIFY(pdffonts.waitForFinished(20000));
        const QString fonts = QString::fromUtf8(pdffonts.readAllStandardOutput());
        // pdffonts lists the embedded font name without blanks, so the check looks for the family
        // written that way.
        QVERIFY2(fonts.contains("DejaVuSerif"), qPrintable(fonts));
    }

    void printPreviewShowsOnePage() {
        int pages = -1;
        // The modal preview dialog is reached on the next event-loop turn. updatePreview lays out
        // the pages before they are counted, and reject then closes the dialog.
        QTimer::singleShot(0, [&pages] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
                preview->updatePreview();
                pages = preview->pageCount();
            }
            dialog->reject();
        });
        QVERIFY(view_->onCommand(ShellCmd::FilePrintPreview));
        QCOMPARE(pages, 1);
    }

private:
    ProgramHome home_;
    // Owned by the test: created in init and deleted in cleanup.
    ZBasicView* view_ = nullptr;
};

QTEST_MAIN(ImageViewTest)
#include "ImageViewTest.moc"
