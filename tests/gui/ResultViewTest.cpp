// The results window: mouse selection, copying, printing and its placement.
#include "GuiTestSupport.h"
#include "support/ProcessStateGuard.h"

#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"
#include "core/shell/ShellCommands.h"
#include "gui/db/CResultView.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
std::unique_ptr<CResultDoc> sampleTable() {
    auto doc = std::make_unique<CResultDoc>();
    doc->quiet = true;
    doc->OnNewDocument();
    doc->SetTitle("caps");
    const ColumnDefinition defs[] = {{0, 0, "file", 10, 0, 0},
                                     {1, 0, "site", 8, 0, 0},
                                     {2, 0, "count", 8, 7, 0},
                                     {3, 0, "density", 9, 7, 2}};
    doc->setColumns(4, defs);
    doc->addRow({"a.cs1", "left", {12, 12.346}});
    doc->addRow({"b.cs1", "right", {9, 8.5}});
    doc->addRow({"c.cs1", "left", {15, 14.04}});
    return doc;
}

// The middle of a cell in viewport coordinates.
QPoint cellCentre(const CResultDoc& doc, int column, int row) {
    // Adds the widths of the columns to the left, in characters times charWidth, then steps one
    // character in. For column 1 that is 10 × charWidth + charWidth. Row 0 lies below the title
    // line, so y is (row + 1) lines plus half a line.
    int x = 0;
    for (int c = 0; c < column; ++c) x += doc.columns[size_t(c)]->width * doc.charWidth;
    return QPoint(x + doc.charWidth, (row + 1) * doc.lineHeight + doc.lineHeight / 2);
}
} // namespace

class ResultViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initAppPaths(home_.filePath("orvalis").toStdString(), "orvalis"); }

    void mouseSelectsABlockAndCopyPutsItOnTheClipboard() {
        CResultView view(sampleTable());
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CResultDoc& doc = view.document();
        // enabled starts true so the check after the call shows that commandState itself cleared
        // it.
        bool enabled = true, checked = false;
        QVERIFY(view.commandState(ShellCmd::EditCopy, enabled, checked));
        QVERIFY(!enabled); // nothing selected yet

        QWidget* vp = view.viewport();
        // Dragging from site in row 0 to count in row 2 selects columns 1 to 2 over rows 0 to 2.
        // The copy joins cells with tabs and ends each row with CR LF.
        QTest::mousePress(vp, Qt::LeftButton, {}, cellCentre(doc, 1, 0));
        QTest::mouseMove(vp, cellCentre(doc, 2, 2));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, cellCentre(doc, 2, 2));
        QVERIFY(doc.selection.has_value());
        QCOMPARE(doc.selection->firstColumn, 1);
        QCOMPARE(doc.selection->lastRow, 2);
        QVERIFY(view.commandState(ShellCmd::EditCopy, enabled, checked) && enabled);
        QVERIFY(view.onCommand(ShellCmd::EditCopy));
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("left\t     12\r\nright\t      9\r\nleft\t     15\r\n"));
    }

    void pressOnTheTitleLineSelectsNothing() {
        CResultView view(sampleTable());
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Half a line down from the top lies inside the title line, above row 0, so the click must
        // leave no selection.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, view.document().lineHeight / 2));
        QVERIFY(!view.document().selection.has_value());
    }

    void selectionPastTheLastColumnCopiesOnlyDefinedColumns() {
        CResultView view(sampleTable());
        // The selection reaches far past the fourth column on row 1. Only count and density exist
        // there, so the copy holds just 9 and 8.50.
        view.selectCells(2, 1, 9, 1);
        QVERIFY(view.copySelection());
        QCOMPARE(QApplication::clipboard()->text(), QString("      9\t   8.50\r\n"));
    }

    void printsTheTableToPdf() {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        // pdftotext is needed to read the printed PDF back as text; without it the slot is skipped
        // rather than failed.
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed");
        auto doc = sampleTable();
        // The 150 extra rows make the table too long for one page. The last row's name then proves
        // that printing reached the end.
        for (int i = 0; i < 150; ++i)
            doc->addRow({"row" + std::to_string(i) + ".cs1", "x", {double(i), 1.0}});
        CResultView view(std::move(doc));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(home_.filePath("table.pdf"));
        view.print(printer);
        QProcess p;
        p.start(pdftotext, {"-layout", home_.filePath("table.pdf"), "-"});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("density"), qPrintable(text.left(400)));
        QVERIFY(text.contains("12.35"));
        QVERIFY(text.contains("row149.cs1"));
        QVERIFY(text.count('\f') >= 2);      // split over pages
        QVERIFY(text.count("density") >= 2); // with the titles on every page
    }

    void windowFillsTheLowerHalfAndRemembersWhereItWas() {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // The expected rectangle comes from the viewport size. A 600 pixel client gives y 300 and
        // height 300, and with an odd height the extra pixel goes to the lower half.
        const QSize client = area.viewport()->size();
        auto* view = new CResultView(sampleTable());
        view->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = area.addSubWindow(view);
        sub->show();
        QCOMPARE(sub->geometry(),
                 QRect(0, client.height() / 2, client.width(), client.height() - client.height() / 2));
        // Closing stores the rectangle as edges, so 20,30 with size 300×200 reads back as right
        // 320 and bottom 230, with showcmd 1.
        sub->setGeometry(20, 30, 300, 200);
        sub->close();
        QCOMPARE(settings().getInt("CResultView", "left", -1), 20);
        QCOMPARE(settings().getInt("CResultView", "top", -1), 30);
        QCOMPARE(settings().getInt("CResultView", "right", -1), 320);
        QCOMPARE(settings().getInt("CResultView", "bottom", -1), 230);
        QCOMPARE(settings().getInt("CResultView", "showcmd", -1), 1);

        // A second view in the same area opens at the stored rectangle instead of the lower half.
        auto* again = new CResultView(sampleTable());
        QMdiSubWindow* sub2 = area.addSubWindow(again);
        sub2->show();
        QCOMPARE(sub2->geometry(), QRect(20, 30, 300, 200));
    }

    void savingProposesTheTitleAndWritesTheFile() {
        ScriptedPrompts prompts;
        ProcessStateGuard guard;
        setUserPrompts(&prompts);
        auto doc = sampleTable();
        doc->quiet = false;
        // The scripted answer has no extension. The view is expected to propose the title with
        // .rst, add .rst to the chosen name and take that name as its window title.
        prompts.saveAs = home_.filePath("saved").toStdString();
        CResultView view(std::move(doc));
        QVERIFY(view.save(true));
        QCOMPARE(prompts.proposedPaths.front(), std::string("caps.rst"));
        QVERIFY(QFile::exists(home_.filePath("saved.rst")));
        QCOMPARE(view.windowTitle(), QString("saved.rst"));
    }

private:
    // QTemporaryDir holds the program home, the PDF and the saved table, and removes them when the
    // test object is destroyed.
    QTemporaryDir home_;
};

QTEST_MAIN(ResultViewTest)
#include "ResultViewTest.moc"
