/*
 * A dialog for browsing an FTP server and fetching one file to a local folder. initialise loads
 * the FTP settings and calls reconnect, which drops any connection, gets a password through
 * passwordFor and connects before fillTree shows the starting folder. Folders are listed only when
 * they are expanded. Selecting a file records it in chosen_ and shows the start of its content. OK
 * hands the login and chosen_ to an FtpFetchRun that is stepped from a timer inside a nested event
 * loop. client_, settings_ and chosen_ are shared by all of these steps, and reconnect clears
 * chosen_ so OK can never fetch a path from an earlier connection.
 */
#include "gui/cytoscan/FtpRemoteFileDialog.h"

#include "core/cytoscan/FtpFetchRun.h"
#include "core/shell/UserPrompts.h"
#include "gui/cytoscan/FtpSettingsDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

FtpRemoteFileDialog::FtpRemoteFileDialog(UserPrompts& prompts, SecretStore& secrets, std::string localFolder,
                                         QWidget* parent, std::string secondExtension)
    : QDialog(parent), prompts_(prompts), secrets_(secrets), localFolder_(std::move(localFolder)),
      secondExtension_(std::move(secondExtension)) {
    setObjectName("FTP Open Remote File");
    setWindowTitle("FTP Open Remote File");
    // This is the default prompt. Cancelling gives nullopt, and setPasswordPrompt can replace it.
    askPassword_ = [this](const std::string& account) -> std::optional<std::string> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, "FTP password", QString("Password for %1:").arg(QString::fromStdString(account)),
            QLineEdit::Password, {}, &ok);
        if (!ok) return std::nullopt;
        return text.toStdString();
    };
    caption_ = new QLabel;
    caption_->setObjectName("caption");
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tree_ = new QTreeWidget;
    tree_->setObjectName("remoteTree");
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(260);
    preview_ = new QPlainTextEdit;
    preview_->setObjectName("preview");
    preview_->setReadOnly(true);
    preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* settingsButton = new QPushButton("&Settings...");
    settingsButton->setObjectName("settings");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(settingsButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &FtpRemoteFileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(settingsButton, &QPushButton::clicked, this, &FtpRemoteFileDialog::editSettings);
    connect(tree_, &QTreeWidget::itemExpanded, this, &FtpRemoteFileDialog::expandFolder);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { selectItem(item); });

    auto* panes = new QHBoxLayout;
    // The stretch factors share the width 2:3 between the tree and the preview.
    panes->addWidget(tree_, 2);
    panes->addWidget(preview_, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addLayout(panes, 1);
    layout->addWidget(buttons);
    resize(760, 440);
}

bool FtpRemoteFileDialog::initialise() {
    settings_ = loadFtpSettings();
    // The settings are loaded before this check, so they are in place even when it fails.
    if (!client_.sessionOpen()) {
        prompts_.message(NoInternetSessionText, UserPrompts::Icon::Error);
        return false;
    }
    reconnect();
    return true;
}

std::optional<std::string> FtpRemoteFileDialog::passwordFor(const FtpSettings& settings) {
    const std::string account = ftpAccount(settings);
    // A stored password wins. An anonymous login gets an empty password without asking, and only a
    // password the user actually gave is remembered.
    if (auto known = secrets_.password(account)) return known;
    // Anonymous servers take any password; nothing to ask.
    if (settings.username.empty() || settings.username == "anonymous") return std::string();
    // An empty prompt function counts as a cancel; the nullopt makes reconnect skip connecting.
    std::optional<std::string> asked = askPassword_ ? askPassword_(account) : std::nullopt;
    if (asked) secrets_.remember(account, *asked);
    return asked;
}

void FtpRemoteFileDialog::reconnect() {
    client_.disconnect();
    chosen_.clear();
    preview_->clear();
    // With no server set, the user is told, and fillTree then shows the no-connection item with an
    // empty caption.
    if (settings_.server.empty()) {
        prompts_.message(BadFtpUrlText);
    } else if (std::optional<std::string> password = passwordFor(settings_)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        client_.connect(settings_, *password);
        QApplication::restoreOverrideCursor();
    }
    fillTree();
}

void FtpRemoteFileDialog::fillTree() {
    tree_->clear();
    if (!client_.connected()) {
        tree_->addTopLevelItem(new QTreeWidgetItem(QStringList(NoFtpConnectionText)));
        // The client's last error is shown only when a server was set.
        caption_->setText(QString::fromStdString(settings_.server.empty() ? "" : client_.lastError()));
        return;
    }
    // The stored path names the file fetched last: start in the nearest folder that lists.
    std::string path = settings_.path.empty() ? "/" : settings_.path;
    std::vector<FtpEntry> probe;
    // The listing is used only as a test; the search walks up one folder at a time and stops at
    // "/" without listing it. Example: "/data/run1/scan.hdr" fails and becomes "/data/run1"; if
    // that fails it becomes "/data", and then "/". Searching from size - 2 skips a trailing slash,
    // so "/data/" becomes "/".
    while (path != "/" && !client_.list(path, probe)) {
        const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    // The item is added to the tree before it is expanded, so the itemExpanded signal reaches
    // expandFolder and lists the folder.
    QTreeWidgetItem* top = makeItem(path, path, true);
    tree_->addTopLevelItem(top);
    top->setExpanded(true);
}

QTreeWidgetItem* FtpRemoteFileDialog::makeItem(const std::string& name, const std::string& path,
                                               bool folder) {
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(previewText(name))));
    item->setData(0, PathRole, QString::fromStdString(path));
    item->setData(0, FolderRole, folder);
    item->setIcon(0, style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    // The indicator lets a folder be opened before its children are known.
    if (folder) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void FtpRemoteFileDialog::expandFolder(QTreeWidgetItem* item) {
    if (!item || !item->data(0, FolderRole).toBool()) return;
    const std::string folder = item->data(0, PathRole).toString().toStdString();
    caption_->setText(QString::fromStdString(folder));
    // Old children are deleted, so each time the folder opens it is listed afresh.
    qDeleteAll(item->takeChildren());
    std::vector<FtpEntry> entries;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool listed = client_.list(folder, entries);
    QApplication::restoreOverrideCursor();
    // On failure the folder is left without children, and the caption names the folder and the
    // error.
    if (!listed) {
        caption_->setText(QString::fromStdString(folder + ": " + client_.lastError()));
        return;
    }
    // Folders first, each group by name.
    std::stable_sort(entries.begin(), entries.end(), [](const FtpEntry& a, const FtpEntry& b) {
        // The comparator puts an entry first when it is a folder and the other is not; otherwise
        // it orders by name.
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    for (const FtpEntry& e : entries)
        item->addChild(makeItem(e.name, joinRemotePath(folder, e.name), e.folder));
    // An empty folder loses its expand arrow.
    if (entries.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FtpRemoteFileDialog::selectItem(QTreeWidgetItem* item) {
    preview_->clear();
    chosen_.clear();
    // The no-connection placeholder item has no path data, so it is rejected here.
    if (!item || !client_.connected() || item->data(0, FolderRole).toBool() ||
        item->data(0, PathRole).isNull())
        return;
    // The path is kept even if the preview read fails below, so OK can still fetch it.
    chosen_ = item->data(0, PathRole).toString().toStdString();
    caption_->setText(QString::fromStdString(AttemptingToReadText + chosen_));
    std::string bytes;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = client_.preview(chosen_, bytes);
    QApplication::restoreOverrideCursor();
    if (!read) {
        caption_->setText(QString::fromStdString(chosen_ + ": " + client_.lastError()));
        return;
    }
    preview_->setPlainText(QString::fromStdString(previewText(bytes)));
}

void FtpRemoteFileDialog::editSettings() {
    const std::string account = ftpAccount(settings_);
    // The dialog opens with the stored password for the current account, or an empty field.
    FtpSettingsDialog dialog(settings_, secrets_.password(account).value_or(""), this);
    if (dialog.exec() != QDialog::Accepted) return;
    settings_ = dialog.settings();
    // The new settings are saved before reconnect, which uses settings_.
    saveFtpSettings(settings_);
    // The password is stored under the account of the new settings, even when it is empty.
    secrets_.remember(ftpAccount(settings_), dialog.password());
    reconnect();
}

void FtpRemoteFileDialog::accept() {
    // OK with no file chosen, or with no connection, leaves the dialog open and does nothing.
    if (!client_.connected() || chosen_.empty()) return;
    FtpFetchRun run(client_.login(), chosen_, localFolder_, secondExtension_);
    if (!run.start()) {
        // A failed start with no error text returns without a message.
        if (!run.error().empty()) prompts_.message(run.error());
        return;
    }
    // The bar runs from 0 to 1000, and the run's progress fraction is scaled to that range.
    QProgressDialog progress(QString::fromStdString(run.progressText()), "Cancel", 0, 1000, this);
    progress.setWindowTitle("FTP");
    progress.setWindowModality(Qt::WindowModal);
    // The progress window appears only if the fetch lasts longer than 300 ms.
    progress.setMinimumDuration(300);
    // One step per timer tick: the window keeps painting and Cancel keeps working.
    QEventLoop loop;
    QTimer timer;
    // A cancel request is passed to the run, which sees it on its next step. A step that returns
    // false ends the loop.
    connect(&timer, &QTimer::timeout, &loop, [&] {
        if (progress.wasCanceled()) run.cancel();
        if (!run.step()) {
            timer.stop();
            loop.quit();
            return;
        }
        progress.setValue(int(run.progress() * 1000));
        progress.setLabelText(QString::fromStdString(run.progressText()));
    });
    // A zero interval fires each time the event loop is idle, so one step runs per pass.
    timer.start(0);
    loop.exec();
    progress.reset();
    if (!run.finish()) {
        // A cancelled run closes without a message; any other failure reports the run's error.
        if (!run.cancelled()) prompts_.message(run.error());
        return;
    }
    // On the next reconnect, fillTree starts from the folder of this file.
    settings_.path = chosen_;
    localHeader_ = run.localPath();
    QDialog::accept();
}
