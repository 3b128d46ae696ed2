// The FTP remote-file and settings dialogs against a real FTP server
// (pyftpdlib on 127.0.0.1). With ORVALIS_SCREENSHOT set, the remote-file
// dialog with a listing and a preview is saved there as a PNG.
#include "GuiTestSupport.h"

#include "core/cytoscan/FtpFetchRun.h"
#include "core/cytoscan/FtpSettings.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"
#include "gui/cytoscan/FtpRemoteFileDialog.h"
#include "gui/cytoscan/FtpSettingsDialog.h"
#include "gui/cytoscan/KeychainSecretStore.h"
#include "gui/cytoscan/OpenCytoscan.h"
#include "gui/dynamic/CDidoRedView.h"
#include "support/FtpTestServer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {
// The same header text is written for every served .hdr file, so each one describes a 64 x 48
// recording with two frames.
const char* const Header = "<?xml version=\"1.0\"?>\n<HEADER>\n  <WIDTH>64</WIDTH>\n  <HEIGHT>48</HEIGHT>\n"
                           "  <NUMBER_OF_FRAMES>2</NUMBER_OF_FRAMES>\n  <MAGNIFICATION>1.25</MAGNIFICATION>\n"
                           "  <DEVICE>Cytoscan</DEVICE>\n</HEADER>\n";

// Parent folders are made before writing. QVERIFY inside a void helper only returns from the
// helper when the open fails, so the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lists the texts of an item's direct children in tree order; grandchildren are not visited.
QStringList childTexts(QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

// Returns the first direct child whose column-0 text matches exactly, or null when none does.
QTreeWidgetItem* child(QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text) return item->child(i);
    return nullptr;
}
} // namespace

class CytoscanDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The served tree holds /rec with a header and its .raw partner, a header with no partner, and
    // a nested folder with blanks in its names. The raw file is 64 x 48 x 2 x 2 = 12288 bytes, the
    // size the fetch test later expects to find locally. The server starts once for all tests,
    // with user "cyto" and password "pw".
    void initTestCase() {
        initAppPaths(home_.file("orvalis").toStdString(), "orvalis");
        writeFile(served_.filePath("rec/a.hdr"), Header);
        writeFile(served_.filePath("rec/a.raw"), QByteArray(64 * 48 * 2 * 2, '\x20'));
        writeFile(served_.filePath("rec/lonely.hdr"), Header);
        writeFile(served_.filePath("Patient A/visit 1/b.hdr"), Header);
        server_ = std::make_unique<FtpTestServer>(served_.path().toStdString(), "cyto", "pw");
        QVERIFY2(server_->running(), server_->problem().c_str());
    }
    // Runs before each test. Removing the settings file and saving fresh FTP settings keeps a path
    // or an emptied server left by an earlier test from carrying over. The local folder is emptied
    // so every fetch is checked from nothing.
    void init() {
        QFile::remove(home_.file("orvalis.ini"));
        FtpSettings s;
        s.server = "127.0.0.1";
        s.port = server_->port();
        s.username = "cyto";
        saveFtpSettings(s);
        QDir(local_.path()).removeRecursively();
        QDir().mkpath(local_.path());
    }

    void listsPreviewsAndFetches() {
        DefaultPrompts prompts;
        MemorySecretStore secrets;
        // The password is looked up under "user@host:port", so the key has to carry the server's
        // actual port.
        secrets.remember("cyto@127.0.0.1:" + std::to_string(server_->port()), "pw");
        FtpRemoteFileDialog dialog(prompts, secrets, local_.path().toStdString());
        QVERIFY(dialog.initialise());
        QTreeWidget* tree = dialog.tree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QString("/"));
        // The root lists the folder "Patient A" before "rec".
        QCOMPARE(childTexts(root), QStringList({"Patient A", "rec"}));
        QTreeWidgetItem* rec = child(root, "rec");
        // Expanding a folder lists its contents and sets the caption to that folder's path.
        rec->setExpanded(true);
        QCOMPARE(dialog.caption()->text(), QString("/rec"));
        QCOMPARE(childTexts(rec), QStringList({"a.hdr", "a.raw", "lonely.hdr"}));
        // Folders are previewed never; files show their start.
        tree->setCurrentItem(rec);
        QVERIFY(dialog.preview()->toPlainText().isEmpty());
        // Selecting a file reads its start into the preview, and the caption shows the read
        // attempt. The preview text must hold no carriage returns.
        tree->setCurrentItem(child(rec, "a.hdr"));
        QCOMPARE(dialog.caption()->text(), QString("attempting to read /rec/a.hdr"));
        QVERIFY(dialog.preview()->toPlainText().contains("<WIDTH>64</WIDTH>"));
        QVERIFY(!dialog.preview()->toPlainText().contains('\r'));

        // The dialog is shown only for the screenshot run, with a short wait so the listing and
        // preview are painted before the grab.
        if (qEnvironmentVariableIsSet("ORVALIS_SCREENSHOT")) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTest::qWait(200);
            QVERIFY(dialog.grab().save(qEnvironmentVariable("ORVALIS_SCREENSHOT")));
        }

        // Accepting fetches the chosen header and its .raw partner into the local folder and
        // remembers the remote path under ftp/path. The empty message list shows that nothing was
        // reported.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.localHeader(), local_.filePath("a.hdr").toStdString());
        QVERIFY(QFile::exists(local_.filePath("a.raw")));
        QCOMPARE(QFileInfo(local_.filePath("a.raw")).size(), qint64(64 * 48 * 2 * 2));
        QCOMPARE(settings().getString("ftp", "path", ""), std::string("/rec/a.hdr"));
        QVERIFY(prompts.messages.empty());

        // Opened again: the tree starts in the folder of the file fetched last.
        FtpRemoteFileDialog again(prompts, secrets, local_.path().toStdString());
        // The second dialog starts from the ftp/path saved by the accept above, so its top item is
        // /rec with its three files.
        QVERIFY(again.initialise());
        QCOMPARE(again.tree()->topLevelItem(0)->text(0), QString("/rec"));
        QCOMPARE(childTexts(again.tree()->topLevelItem(0)).size(), 3);
    }

    void missingSecondFileKeepsTheDialogOpen() {
        DefaultPrompts prompts;
        MemorySecretStore secrets;
        secrets.remember("cyto@127.0.0.1:" + std::to_string(server_->port()), "pw");
        // Starting in /rec puts lonely.hdr directly under the top item.
        settings().setString("ftp", "path", "/rec");
        FtpRemoteFileDialog dialog(prompts, secrets, local_.path().toStdString());
        QVERIFY(dialog.initialise());
        QTreeWidgetItem* top = dialog.tree()->topLevelItem(0);
        dialog.tree()->setCurrentItem(child(top, "lonely.hdr"));
        // The header arrives but its .raw partner is missing on the server. Accepting reports this
        // and leaves the result Rejected, while the fetched header stays in the local folder.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompts.messages, std::vector<std::string>{ErrorGettingSecondFileText});
        QVERIFY(QFile::exists(local_.filePath("lonely.hdr")));
    }

    void noConnectionWithoutServerOrWithAWrongPassword() {
        // The secret store is empty, so the dialog has to ask, and the prompt answers with a wrong
        // password.
        MemorySecretStore secrets;
        int asked = 0;
        {
            DefaultPrompts prompts;
            FtpRemoteFileDialog dialog(prompts, secrets, local_.path().toStdString());
            dialog.setPasswordPrompt([&](const std::string&) {
                ++asked;
                return std::optional<std::string>("wrong");
            });
            // initialise still returns true; the failed login shows as a single top item holding
            // the no-connection text.
            QVERIFY(dialog.initialise());
            QCOMPARE(dialog.tree()->topLevelItemCount(), 1);
            QCOMPARE(dialog.tree()->topLevelItem(0)->text(0), QString(NoFtpConnectionText));
            // Asked once per run: reconnecting takes the password held in memory.
            dialog.reconnect();
            QCOMPARE(asked, 1);
            dialog.accept(); // nothing chosen, no connection: nothing happens
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        // With the server name emptied, no URL can be built. The dialog reports this once and
        // shows the no-connection item.
        settings().setString("ftp", "server", "");
        DefaultPrompts prompts;
        FtpRemoteFileDialog dialog(prompts, secrets, local_.path().toStdString());
        QVERIFY(dialog.initialise());
        QCOMPARE(prompts.messages, std::vector<std::string>{BadFtpUrlText});
        QCOMPARE(dialog.tree()->topLevelItem(0)->text(0), QString(NoFtpConnectionText));
    }

    void settingsDialogMasksThePasswordAndNeverStoresIt() {
        FtpSettings s = loadFtpSettings();
        // The password is handed in apart from the settings, and password() returns it unchanged.
        FtpSettingsDialog dialog(s, "top secret");
        auto* password = dialog.findChild<QLineEdit*>("password");
        QVERIFY(password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // settings() trims the blanks around the server name.
        dialog.findChild<QLineEdit*>("server")->setText(" cytoscan.local ");
        dialog.findChild<QSpinBox*>("port")->setValue(2121);
        dialog.findChild<QCheckBox*>("ftps")->setChecked(true);
        const FtpSettings edited = dialog.settings();
        QCOMPARE(edited.server, std::string("cytoscan.local"));
        QCOMPARE(edited.port, 2121);
        QVERIFY(edited.tls);
        QCOMPARE(dialog.password(), std::string("top secret"));
        saveFtpSettings(edited);
        const FtpSettings stored = loadFtpSettings();
        QCOMPARE(stored.port, 2121);
        QVERIFY(stored.tls);
        // The saved file must contain neither the password text nor a password key, in any letter
        // case.
        QVERIFY(!readText(home_.file("orvalis.ini")).contains("secret"));
        QVERIFY(!readText(home_.file("orvalis.ini")).contains("password", Qt::CaseInsensitive));
    }

    void withoutAKeyringPasswordsAreHeldForTheRun() {
        // No session bus: whatever keyring the machine has stays out of the test.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvalis-test-bus");
        KeychainSecretStore store;
        // Nothing has been remembered yet, so there is no password. After remember(), only the
        // exact key returns it.
        QVERIFY(!store.password("cyto@nowhere:21"));
        store.remember("cyto@nowhere:21", "pw");
        QCOMPARE(store.password("cyto@nowhere:21"), std::optional<std::string>("pw"));
        QVERIFY(!store.password("other@nowhere:21"));
    }

    void openChoiceFromDiscUsesTheHeaderFilter() {
        // These prompts record each filter they are asked with and answer with a fixed path, so no
        // FTP connection is tried.
        struct DiscPrompts : DefaultPrompts {
            std::optional<std::string> chooseOpenFile(const std::string&, const std::string& filter,
                                                      const std::string&) override {
                filters.push_back(filter);
                return std::string("/data/rec.hdr");
            }
            std::vector<std::string> filters;
        } prompts;
        MemorySecretStore secrets;
        QCOMPARE(chooseCytoscanHeader(prompts, secrets, nullptr),
                 std::optional<std::string>("/data/rec.hdr"));
        // The header filter is asked for once, in the "label (*.ext)|*.ext||" form.
        QCOMPARE(prompts.filters, std::vector<std::string>{"cytoscan files (*.hdr)|*.hdr||"});
    }

    void importedRecordingOpensInAVideoWindow() {
        // The recording opens straight from the served folder on disc: the video shows the
        // header's two frames, width 64 and the title "raw ops".
        std::unique_ptr<CDidoRedView> view(openCytoscanVideo(served_.filePath("rec/a.hdr").toStdString()));
        QVERIFY(view);
        QCOMPARE(view->video().movie->count, 2);
        QCOMPARE(view->video().GetTitle(), std::string("raw ops"));
        QCOMPARE(view->video().GetImage()->width, 64);
        // Without its raw file nothing opens (the document has said why).
        QVERIFY(!openCytoscanVideo(served_.filePath("rec/lonely.hdr").toStdString()));
    }

private:
    ProgramHome home_;
    // Root of the files the FTP server serves.
    QTemporaryDir served_;
    // Destination folder for fetched files, emptied before each test.
    QTemporaryDir local_;
    std::unique_ptr<FtpTestServer> server_;
};

QTEST_MAIN(CytoscanDialogTest)
#include "CytoscanDialogTest.moc"
