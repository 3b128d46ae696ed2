// Subjects and examinations through the dialogs, the main frame and the
// examinations window, against a real database in a temporary data folder.
#include "GuiTestSupport.h"
#include "support/ProcessStateGuard.h"

#include "app/CBasicApp.h"
#include "app/CBasicMainFrame.h"
#include "core/db/AppState.h"
#include "core/db/CResultDoc.h"
#include "core/db/DatabaseOpen.h"
#include "core/db/SubjectQueries.h"
#include "core/image/CZRimage.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/db/CResultView.h"
#include "gui/db/ExamsWindow.h"
#include "gui/db/NewExamDialog.h"
#include "gui/db/SelectSubjectDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace {
// Returns the text of every row of the list in its current order.
QStringList listTexts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}
} // namespace

// Before each test, init starts an app whose folder prompt returns a fresh data folder, so a real
// database exists for every test. cleanup takes it all down in reverse order.
class SubjectsTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        guard_.emplace();
        home_ = std::make_unique<ProgramHome>();
        QDir().mkpath(home_->file("data"));
        prompts_.folder = home_->path("data");
        app_ = std::make_unique<CBasicApp>(&prompts_);
        QVERIFY(app_->InitInstance({}));
        // Every test below relies on this database being open.
        QVERIFY(appState().hasDatabase());
    }
    // The app is destroyed first, while the guard and the program home still exist; the home goes
    // last.
    void cleanup() {
        app_.reset();
        guard_.reset();
        home_.reset();
    }

    // Typing in the id box narrows the list to ids that start with the typed text. When exactly
    // one id matches, that subject is loaded at once.
    void idSearchListsMatchesAndLoadsASingleOne() {
        for (const char* id : {"ab1", "ab2", "cd1"}) addSubject(appState(), id);
        SelectSubjectDialog dialog(appState(), nullptr);
        // The info box carries "Ver:2" after either a CRLF or a plain LF line break, and either
        // form passes.
        QVERIFY(dialog.infoBox()->toPlainText().contains("\r\nVer:2") ||
                dialog.infoBox()->toPlainText().contains("\nVer:2"));
        QCOMPARE(dialog.idList()->count(), 3);

        // keyClicks appends to whatever the edit holds, so it is cleared first to make the typed
        // text the whole search.
        dialog.idEdit()->clear();
        QTest::keyClicks(dialog.idEdit(), "ab");
        // The order of matches is not checked: the list is sorted before comparing.
        QStringList ab = listTexts(dialog.idList());
        ab.sort();
        QCOMPARE(ab, QStringList({"ab1", "ab2"}));

        dialog.idEdit()->clear();
        QTest::keyClicks(dialog.idEdit(), "c");
        QCOMPARE(listTexts(dialog.idList()), QStringList({"cd1"}));
        QCOMPARE(appState().subjectId, std::string("cd1")); // the only match is loaded at once
    }

    // Typing "S1" matches only "S10", so S10 is loaded while the box keeps "S1". Saving then must
    // not write to S10 and must not create S1. Only after S1 is added as a new id do the details
    // save to it, and S10 keeps its old name throughout.
    void anIdThatBeginsAnotherCanBeTypedAddedAndSaved() {
        addSubject(appState(), "S10");
        updateSubject(appState(), "S10", "Old", "Name", "");
        SelectSubjectDialog dialog(appState(), nullptr);
        dialog.idEdit()->clear();
        QTest::keyClicks(dialog.idEdit(), "S1");
        // The only match is loaded, but what the user typed stays.
        QCOMPARE(appState().subjectId, std::string("S10"));
        QCOMPARE(dialog.idEdit()->text(), QString("S1"));
        QCOMPARE(dialog.nameEdit()->text(), QString("Old"));

        // Details typed for S1 never land on S10.
        dialog.nameEdit()->setText("New");
        // The save is refused because no subject has the typed id. The status text names S1, and
        // the typed name stays in the box.
        dialog.saveDetails();
        QCOMPARE(readSubject(appState(), "S10").name, std::string("Old"));
        QVERIFY(!readSubject(appState(), "S1").found);
        QVERIFY(dialog.statusText().contains("S1"));
        QCOMPARE(dialog.nameEdit()->text(), QString("New")); // nothing typed is lost

        // addAsNewId creates S1 from the box text and makes it the current subject; after that the
        // same save goes through and clears the status text.
        dialog.addAsNewId();
        QCOMPARE(appState().subjectId, std::string("S1"));
        dialog.nameEdit()->setText("New");
        dialog.saveDetails();
        QCOMPARE(readSubject(appState(), "S1").name, std::string("New"));
        QCOMPARE(readSubject(appState(), "S10").name, std::string("Old"));
        QVERIFY(dialog.statusText().isEmpty());
    }

    // A subject is added, given a name and made the start of a new examination. The examination
    // gets a folder in the data folder, and a results table saved afterwards lands in that folder.
    // The examinations window then lists both the examination and the table.
    void addingASubjectAndStartingAnExamination() {
        SelectSubjectDialog dialog(appState(), nullptr);
        QSignalSpy loaded(&dialog, &SelectSubjectDialog::subjectLoaded);
        QTest::keyClicks(dialog.idEdit(), "Jo Smith");
        dialog.addAsNewId();
        // The space in the typed id becomes an underscore: "Jo Smith" is stored as "Jo_Smith".
        QCOMPARE(appState().subjectId, std::string("Jo_Smith"));
        QVERIFY(loaded.count() >= 1);
        dialog.nameEdit()->setText("Jo");
        dialog.surnameEdit()->setText("Smith");
        dialog.saveDetails();
        // The stored subject name joins name and surname with one space.
        QCOMPARE(appState().subjectName, std::string("Jo Smith"));
        dialog.startNewExam();
        QCOMPARE(dialog.result(), int(SelectSubjectDialog::StartNewExamination));

        NewExamDialog site(QString::fromStdString(appState().subjectId),
                           QString::fromStdString(appState().subjectName), nullptr);
        QCOMPARE(site.findChild<QLabel*>("heading")->text(), QString("Subject Jo_Smith: Jo Smith"));

        CBasicMainFrame* frame = app_->mainFrame();
        // The examination folder is named subject id, a hyphen and the site with spaces made
        // underscores: "left ring" gives Jo_Smith-left_ring.
        QVERIFY(frame->startNewExamination("left ring", "first visit"));
        const QString folder = home_->file("data/Jo_Smith-left_ring");
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(appState().examId >= 0);
        QCOMPARE(QString::fromStdString(appState().recordDir), folder);
        std::vector<ExamRecord> exams = listExams(appState(), "Jo_Smith");
        QCOMPARE(exams.size(), size_t(1));
        QCOMPARE(exams[0].site, std::string("left ring"));
        QCOMPARE(exams[0].comment, std::string("first visit"));
        QCOMPARE(exams[0].folder, std::string("Jo_Smith-left_ring"));

        // A results table saved now belongs to the examination and leaves its row.
        CResultDoc doc;
        doc.OnNewDocument();
        doc.SetTitle("density");
        const ColumnDefinition defs[] = {
            {0, 0, "file", 12, 0, 0}, {1, 0, "label", 8, 0, 0}, {2, 0, "n", 6, 5, 1}};
        doc.setColumns(3, defs);
        doc.addRow({"a.cs1", "x", {3.0}});
        const std::string proposed = doc.proposedSavePath();
        // The proposed path is the examination folder plus the document title plus ".rst".
        QCOMPARE(QString::fromStdString(proposed), folder + "/density.rst");
        QVERIFY(doc.OnSaveDocument(proposed));

        // The examinations window lists the examination, selected, and its result.
        ExamsWindow* exams_window = frame->showExamsWindow();
        QCOMPARE(exams_window->heading(), QString("Subject Jo_Smith: Jo Smith"));
        QCOMPARE(exams_window->examList()->topLevelItemCount(), 1);
        QTreeWidgetItem* row = exams_window->examList()->topLevelItem(0);
        // Column 1 of an examination row holds the site and column 4 the folder name; column 2 of
        // a result row holds the file name.
        QCOMPARE(row->text(1), QString("left ring"));
        QCOMPARE(row->text(4), QString("Jo_Smith-left_ring"));
        QVERIFY(row->isSelected() || exams_window->examList()->currentItem() == row);
        QCOMPARE(exams_window->resultList()->topLevelItemCount(), 1);
        QCOMPARE(exams_window->resultList()->topLevelItem(0)->text(2), QString("density.rst"));

        // Selecting the result opens its file.
        exams_window->openResultRow(0);
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
        QVERIFY(qobject_cast<CResultView*>(frame->mdiArea()->subWindowList().front()->widget()));
    }

    // Of two examinations of one subject, selecting row 0 brings back the first one. Its id,
    // folder name and record folder all become current again.
    void selectingAnExaminationMakesItCurrent() {
        addSubject(appState(), "s1");
        CBasicMainFrame* frame = app_->mainFrame();
        QVERIFY(frame->startNewExamination("a", ""));
        const int32_t first = appState().examId;
        QVERIFY(frame->startNewExamination("b", ""));
        QVERIFY(appState().examId != first);
        ExamsWindow* window = frame->showExamsWindow();
        QCOMPARE(window->examList()->topLevelItemCount(), 2);
        window->selectExamRow(0);
        QCOMPARE(appState().examId, first);
        QCOMPARE(appState().examFolder, std::string("s1-a"));
        QCOMPARE(QString::fromStdString(appState().recordDir), home_->file("data/s1-a"));
    }

    // A picture saved in the examination folder and recorded as a result is opened by
    // processResults as an image window. The examinations window is also shown.
    void processResultsOpensTheExaminationsPictures() {
        addSubject(appState(), "p1");
        CBasicMainFrame* frame = app_->mainFrame();
        QVERIFY(frame->startNewExamination("site", ""));
        CZRimage picture(32, 24, 0, FieldMode::Frame, ColourSet::Grey);
        const std::string path = appState().examFolderPath() + "/loop.bmp";
        QVERIFY(picture.save(path));
        CResultDoc tie; // any saved document leaves such a row
        QVERIFY(tie.recordResult(path));
        frame->processResults();
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
        QVERIFY(qobject_cast<ZBasicView*>(frame->mdiArea()->subWindowList().front()->widget()));
        QVERIFY(frame->examsWindow() && frame->examsWindow()->isVisible());
    }

private:
    std::optional<ProcessStateGuard> guard_;
    std::unique_ptr<ProgramHome> home_;
    // app_ is given the address of prompts_; declaring app_ last makes it the first member
    // destroyed.
    ScriptedPrompts prompts_;
    std::unique_ptr<CBasicApp> app_;
};

QTEST_MAIN(SubjectsTest)
#include "SubjectsTest.moc"
