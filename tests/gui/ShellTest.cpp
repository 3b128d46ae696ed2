// The shell's small parts: file filters, the command line, document types, the
// local socket, the Qt prompts in batch mode and drawing through a QPainter.
#include "GuiTestSupport.h"

#include "app/CommandLine.h"
#include "app/DocTemplates.h"
#include "app/LocalRequestServer.h"
#include "core/shell/ShellCommands.h"
#include "gui/shell/FileFilter.h"
#include "gui/shell/LocalRequests.h"
#include "gui/shell/QPainterDrawContext.h"
#include "gui/shell/QtUserPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QInputDialog>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>
#include <unistd.h>

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void fileFiltersBecomeQtFilters() {
        // Each description|pattern pair becomes one Qt filter, and the pairs are joined by ;;.
        // Semicolons between patterns turn into spaces and *.* becomes *. A description that
        // already shows its pattern does not get it twice.
        QCOMPARE(qtFileFilter("Results (*.rst)|*.rst||"), QString("Results (*.rst)"));
        QCOMPARE(qtFileFilter("ZR files|*.cs1;*.dcs|All files (*.*)|*.*||"),
                 QString("ZR files (*.cs1 *.dcs);;All files (*)"));
        // The program's open filter must give exactly ten Qt entries.
        QCOMPARE(qtFileFilter(OpenFileFilter).split(";;").size(), 10);
        QCOMPARE(qtFileFilter(""), QString());
    }

    void commandLines() {
        const struct {
            const char* text;
            const char* file;
            char action;
            bool batch;
            int command;
        } cases[] = {
            {"", "", 0, false, 0},
            {"/data/exam/a.cs1", "/data/exam/a.cs1", 0, false, 0}, // an absolute path is a file
            {"/a /data/v.dcs", "/data/v.dcs", 'a', true, ShellCmd::ExportUncompressedAvi},
            {"/m clip.dcs", "clip.dcs", 'm', true, ShellCmd::AmcWithoutDisplay},
            {"/P \"my clip.dcs\"", "my clip.dcs", 'P', true, ShellCmd::Panoramic},
            {"/x clip.dcs", "clip.dcs", 'x', true, 0},
            {"picture.cs1", "picture.cs1", 0, false, 0},
        };
        // Each text is parsed, then its file, action letter, batch flag and mapped command are
        // compared. /a, /m and /P set batch and map to a command, /x sets batch but maps to 0, and
        // quotes around a name with a space are removed.
        for (const auto& c : cases) {
            CommandLine cl = parseCommandLine(c.text);
            QCOMPARE(cl.file, std::string(c.file));
            QCOMPARE(cl.action, c.action);
            QCOMPARE(cl.batch, c.batch);
            QCOMPARE(cl.actionCommand(), c.command);
        }
        // Exporting with /a closes the program after the action, while /m leaves it open.
        QVERIFY(parseCommandLine("/a v.dcs").closesAfterAction());
        QVERIFY(!parseCommandLine("/m v.dcs").closesAfterAction());
    }

    void documentTypesByExtension() {
        DocTemplates t;
        // The first argument 0 keeps camera mode off; the second argument is not examined in this
        // slot.
        t.registerAll(0, false);
        const struct {
            const char* path;
            const char* documentClass;
        } cases[] = {{"a/b.cs1", "ZBasicDoc"}, {"x.DCS", "CDidoRedDoc"},      {"r.rst", "CResultDoc"},
                     {"c.zr1", "CReviewDoc"},  {"l.zrl", "ZlineScanBaseDoc"}, {"f.zrfcf", "fcfdoc"},
                     {"x.zrxy", "xychartdoc"}, {"p.bmp", "ZBasicDoc"},        {"p.tif", "ZBasicDoc"},
                     {"d.csv", "ZDimDoc"},     {"v.avi", "CDidoRedDoc"}};
        // Lookup goes by extension regardless of case, as x.DCS shows, and the folder part of the
        // path does not matter.
        for (const auto& c : cases) {
            DocTemplate* found = t.forFile(c.path);
            QVERIFY2(found, c.path);
            QCOMPARE(found->documentClass, std::string(c.documentClass));
        }
        QVERIFY(!t.forFile("notes.xyz"));
        // A dot in a folder name is not taken as an extension of a file that has none.
        QVERIFY(!t.forFile("folder.d/noext"));
        QVERIFY(!t.find("ZBasicfgDoc")->registered); // camera mode off
        QVERIFY(!t.find("Cdvx1Doc")->registered);
        QVERIFY(!t.find("ZlineScanDoc")->registered);
        QCOMPARE(t.find("CResultDoc")->field(DocTemplate::DocName), std::string("Results"));
        QCOMPARE(t.find("ZBasicDoc")->field(DocTemplate::RegFileTypeName), std::string("Orvalis Document"));
        // Registering again with 1 turns the camera document on.
        t.registerAll(1, false);
        QVERIFY(t.find("ZBasicfgDoc")->registered);
    }

    void localRequestsAreChecked() {
        QTemporaryDir dir;
        QFile file(dir.filePath("pic.bmp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray existing = dir.filePath("pic.bmp").toUtf8();
        QString why;
        // AutoLoad accepts an existing regular file, with the trailing newline, and keeps its path
        // exactly as sent.
        auto load = parseLocalRequest("WM_AUTO_LOAD " + existing + "\n", &why);
        QVERIFY(load && load->kind == LocalRequest::Kind::AutoLoad);
        QCOMPARE(load->path, QString::fromUtf8(existing));

        // Refused lines: a missing file, a folder, no path, an over-long path under the root, a
        // freeze target in a folder that does not exist or a target that is itself a folder, and
        // an unknown command word.
        const QByteArray refused[] = {
            "WM_AUTO_LOAD " + dir.filePath("missing.bmp").toUtf8(),
            "WM_AUTO_LOAD " + dir.path().toUtf8(), // a folder
            "WM_AUTO_LOAD",
            "WM_AUTO_LOAD /" + QByteArray(300, 'a'),
            "WM_FREEZE_SAVE " + dir.filePath("no/such/folder/x.cs1").toUtf8(),
            "WM_FREEZE_SAVE " + dir.path().toUtf8(),
            "DELETE " + existing,
        };
        for (const QByteArray& line : refused) QVERIFY2(!parseLocalRequest(line, &why), line.constData());

        // Freeze-save needs no path and then carries an empty one. A new file in an existing
        // folder is accepted even though it does not exist yet.
        auto freeze = parseLocalRequest("WM_FREEZE_SAVE\n");
        QVERIFY(freeze && freeze->path.isEmpty());
        QVERIFY(parseLocalRequest("WM_FREEZE_SAVE " + dir.filePath("new.cs1").toUtf8()));
    }

    void localSocketAnswersRequests() {
        QTemporaryDir dir;
        QFile file(dir.filePath("pic.bmp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString taken;
        // The handler records the path and returns true, which the client receives as "1". A
        // missing file is answered with "0".
        LocalRequestServer server(nullptr, [&](const LocalRequest& r) {
            taken = r.path;
            return true;
        });
        const QString name = QString("orvalis-test-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(server.listen(name));
        // When XDG_RUNTIME_DIR is set, the socket must sit directly in it.
        QVERIFY(QFileInfo(server.serverName()).absolutePath() == qEnvironmentVariable("XDG_RUNTIME_DIR") ||
                qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"));

        auto ask = [&](const QByteArray& line) {
            // The client waits in its own thread while this one serves.
            std::future<QByteArray> answer =
                std::async(std::launch::async, [=] { return sendLocalRequest(name, line); });
            // Waiting 5 ms at a time and processing events for up to 20 ms lets the server in this
            // thread accept and answer while the client thread blocks. Calling get() at once would
            // stall the event loop the server needs.
            while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return answer.get();
        };
        QCOMPARE(ask("WM_AUTO_LOAD " + dir.filePath("pic.bmp").toUtf8()), QByteArray("1"));
        QCOMPARE(taken, dir.filePath("pic.bmp"));
        QCOMPARE(ask("WM_AUTO_LOAD " + dir.filePath("gone.bmp").toUtf8()), QByteArray("0"));
        // A second program finds the name in use and leaves it alone.
        LocalRequestServer second(nullptr, [](const LocalRequest&) { return false; });
        QVERIFY(!second.listen(name));
    }

    void requestsInOnePacketAreAllAnswered() {
        QTemporaryDir dir;
        QFile file(dir.filePath("pic.bmp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList taken;
        LocalRequestServer server(nullptr, [&](const LocalRequest& r) {
            taken << r.path;
            return true;
        });
        const QString name = QString("orvalis-packet-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(server.listen(name));
        QLocalSocket client;
        // localSocketPath gives the full path under which the server listens, so a plain
        // QLocalSocket can reach it.
        client.connectToServer(localSocketPath(name));
        QVERIFY(client.waitForConnected(2000));
        const QByteArray load = "WM_AUTO_LOAD " + dir.filePath("pic.bmp").toUtf8() + "\n";
        // Three requests arrive in one write: two loads of the same file and one of a missing
        // file. Each line must get its own answer line in order, and the handler runs only for the
        // two that pass.
        client.write(load + load + "WM_AUTO_LOAD " + dir.filePath("gone.bmp").toUtf8() + "\n");
        QVERIFY(client.waitForBytesWritten(2000));
        QByteArray answers;
        // Each retry appends whatever has arrived until three newlines have been read.
        QTRY_VERIFY_WITH_TIMEOUT((answers += client.readAll()).count('\n') == 3, 5000);
        QCOMPARE(answers, QByteArray("1\n1\n0\n"));
        QCOMPARE(taken.size(), 2);
    }

    void savingNoticesGoOnlyToAPrivateFolder() {
        // Without a session folder the sockets live in a folder only this user may enter.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), temp = qgetenv("TMPDIR");
        QTemporaryDir dir;
        qunsetenv("XDG_RUNTIME_DIR");
        // TMPDIR points at a fresh folder. The checks then require a separate real directory owned
        // by the effective user, with no group or other permissions.
        qputenv("TMPDIR", dir.path().toUtf8());
        const QString partner = localSocketPath(PartnerSocketName);
        qputenv("XDG_RUNTIME_DIR", runtime);
        if (temp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temp);
        const QFileInfo folder(QFileInfo(partner).absolutePath());
        QVERIFY(partner.endsWith("/QLNVhomepage"));
        QVERIFY(folder.absoluteFilePath() != QFileInfo(dir.path()).absoluteFilePath());
        QVERIFY(folder.isDir() && !folder.isSymLink());
        QCOMPARE(folder.ownerId(), uint(geteuid()));
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    void qtPromptsNeverAskInBatchMode() {
        // The second callable returning true means batch mode: no dialog appears and each call
        // gives its default (No, no file, 2.5 and choice 1), while message shows nothing. The
        // first callable supplies a widget, here none.
        QtUserPrompts prompts([]() -> QWidget* { return nullptr; }, [] { return true; });
        QCOMPARE(prompts.question("Sure?", true, UserPrompts::Answer::No), UserPrompts::Answer::No);
        QVERIFY(!prompts.chooseOpenFile("Open", "All files (*.*)|*.*||", ""));
        QCOMPARE(prompts.askNumber("Input", "n", 2.5).value(), 2.5);
        QCOMPARE(prompts.choose("Which", "Which one?", {"&One", "&Two"}, 1), std::optional<int>(1));
        prompts.message("shown nowhere", UserPrompts::Icon::Exclamation);
    }

    void inputDialogsCancelledKeepNothingOrTheTextShown() {
        QtUserPrompts prompts([]() -> QWidget* { return nullptr; }, [] { return false; });
        auto typeThenCancel = [](const QString& typed) {
            // A zero timer runs only once the dialog's own modal loop is turning. It then finds
            // the dialog as the active modal widget, types the text and cancels.
            QTimer::singleShot(0, [typed] {
                auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->setTextValue(typed);
                dialog->reject();
            });
        };
        // Where Cancel does not abandon, the text shown is the answer, not the one first offered.
        typeThenCancel("7");
        QCOMPARE(prompts.askTextShown("Input", "sigma ", "2.5"), std::string("7"));
        // Elsewhere Cancel gives nothing to store.
        typeThenCancel("12");
        QCOMPARE(prompts.askText("Input", "New line width", "3"), std::optional<std::string>());
    }

    void qtChoiceShowsItsOwnButtonsAndCancel() {
        QtUserPrompts prompts([]() -> QWidget* { return nullptr; }, [] { return false; });
        QStringList shown;
        // Each call arms a timer that records every button text and presses the one named, or with
        // an empty name the one with RejectRole. It then returns what choose gave.
        auto answerWith = [&](const QString& pressed) {
            shown.clear();
            // The reference captures stay valid because choose() does not return until the queued
            // click has run inside its modal loop.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                QCOMPARE(box->windowTitle(), QString("ROI or whole image"));
                QAbstractButton* press = nullptr;
                for (QAbstractButton* b : box->buttons()) {
                    shown << b->text();
                    if (b->text() == pressed ||
                        (pressed.isEmpty() && box->buttonRole(b) == QMessageBox::RejectRole))
                        press = b;
                }
                QVERIFY(press);
                press->click();
            });
            return prompts.choose("ROI or whole image", "There is an active ROI.",
                                  {"&Region of interest", "&Whole image"}, 0);
        };
        // The answer is the index in the offered list, so Whole image gives 1 and Region of
        // interest 0, while Cancel gives no value.
        QCOMPARE(answerWith("&Whole image"), std::optional<int>(1));
        QVERIFY(shown.contains("&Region of interest") && shown.contains("&Whole image"));
        QCOMPARE(shown.size(), 3); // and Cancel
        QCOMPARE(answerWith("&Region of interest"), std::optional<int>(0));
        QCOMPARE(answerWith(""), std::optional<int>());
    }

    void drawingReachesThePainterInItsColours() {
        // The painter lives in a nested block so that painting ends before the pixels are read.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QPainterDrawContext dc(painter);
            dc.setPen({PenStyle::None, 1, 0});
            dc.setBrush({BrushStyle::Solid, drawRgb(200, 10, 20)});
            // The rectangle takes corner coordinates, not a size. With no pen only the red fill
            // shows, so (6,6) is red.
            dc.rectangle(2, 2, 12, 12);
            dc.setPen({PenStyle::Solid, 1, drawRgb(0, 0, 255)});
            // A horizontal blue line at y 5 from x 20 to 35; x 28 lies on it.
            dc.line({20, 5}, {35, 5});
            dc.setBrush({BrushStyle::Hollow, 0});
            // With a hollow brush only the blue outline is drawn. (29,19) is the centre of the box
            // from 20,10 to 38,28, so it stays white.
            dc.ellipse(20, 10, 38, 28);
        }
        QCOMPARE(image.pixelColor(6, 6), QColor(200, 10, 20));
        QCOMPARE(image.pixelColor(12, 12), QColor(Qt::white)); // right and bottom edges excluded
        QCOMPARE(image.pixelColor(28, 5), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(29, 19), QColor(Qt::white)); // hollow inside
    }
};

QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
