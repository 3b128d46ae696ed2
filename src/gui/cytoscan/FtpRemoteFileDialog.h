#pragma once
// "FTP Open Remote File": the Cytoscan's folders and files as a tree (a folder
// is listed afresh each time it opens), the start of the selected file as a
// preview, and OK fetching the header and its raw frames into the local folder
// with progress and Cancel.

#include "core/cytoscan/FtpClient.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class UserPrompts;

class FtpRemoteFileDialog : public QDialog {
    Q_OBJECT
public:
    // Roles of the tree items' data.
    enum { PathRole = Qt::UserRole, FolderRole = Qt::UserRole + 1 };

    FtpRemoteFileDialog(UserPrompts& prompts, SecretStore& secrets, std::string localFolder,
                        QWidget* parent = nullptr, std::string secondExtension = "raw");

    // Asks for the password the store does not know (default: a masked input dialog).
    using PasswordPrompt = std::function<std::optional<std::string>(const std::string& account)>;
    void setPasswordPrompt(PasswordPrompt prompt) { askPassword_ = std::move(prompt); }

    // Reads the settings, connects and fills the tree; false (after message
    // 11007) when no internet session can be opened.
    bool initialise();
    // Closes any connection and opens one with the stored settings.
    void reconnect();
    // The "FTP Settings" dialog; OK stores the settings and reconnects.
    void editSettings();

    QTreeWidget* tree() const { return tree_; }
    QPlainTextEdit* preview() const { return preview_; }
    QLabel* caption() const { return caption_; }
    const std::string& chosenPath() const { return chosen_; }
    // The fetched header, after OK.
    const std::string& localHeader() const { return localHeader_; }
    const FtpClient& client() const { return client_; }

public slots:
    // Fetches the chosen file (and its partner) and closes on success.
    void accept() override;

private:
    void fillTree();
    void expandFolder(QTreeWidgetItem* item);
    void selectItem(QTreeWidgetItem* item);
    QTreeWidgetItem* makeItem(const std::string& name, const std::string& path, bool folder);
    std::optional<std::string> passwordFor(const FtpSettings& settings);

    UserPrompts& prompts_;
    SecretStore& secrets_;
    PasswordPrompt askPassword_;
    FtpClient client_;
    FtpSettings settings_;
    std::string localFolder_;
    std::string secondExtension_;
    std::string chosen_;
    std::string localHeader_;
    QTreeWidget* tree_;
    QPlainTextEdit* preview_;
    QLabel* caption_;
};
