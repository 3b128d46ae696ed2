/*
 * Reads and writes the FTP settings in the "ftp" section of the settings store, keeps passwords
 * only in memory, and picks the local folder that fetched recordings go to.
 */
#include "core/cytoscan/FtpSettings.h"

#include "core/db/AppState.h"
#include "core/settings/SettingsStore.h"

#include <filesystem>

FtpSettings loadFtpSettings() {
    // Each missing key falls back to the value that a default-constructed FtpSettings holds.
    const FtpSettings defaults;
    FtpSettings s;
    s.header = settings().getString("ftp", "header", defaults.header);
    s.server = settings().getString("ftp", "server", defaults.server);
    s.path = settings().getString("ftp", "path", defaults.path);
    s.port = settings().getInt("ftp", "port", defaults.port);
    s.username = settings().getString("ftp", "username", defaults.username);
    // TLS is stored as the integer "ftps" and is off when the key is missing.
    s.tls = settings().getInt("ftp", "ftps", 0) != 0;
    return s;
}

void saveFtpSettings(const FtpSettings& s) {
    // header is read by loadFtpSettings but never written here; only connection values are saved,
    // and never the password.
    settings().setString("ftp", "server", s.server);
    settings().setString("ftp", "path", s.path);
    settings().setInt("ftp", "port", s.port);
    settings().setString("ftp", "username", s.username);
    settings().setInt("ftp", "ftps", s.tls ? 1 : 0);
}

void saveFtpPath(const std::string& remotePath) {
    settings().setString("ftp", "path", remotePath);
}

std::optional<std::string> MemorySecretStore::password(const std::string& account) {
    auto it = passwords_.find(account);
    if (it == passwords_.end()) return std::nullopt;
    return it->second;
}

void MemorySecretStore::remember(const std::string& account, const std::string& password) {
    // Remembering a second password for the same account replaces the first.
    passwords_[account] = password;
}

std::string ftpAccount(const FtpSettings& s) {
    // The key includes the port, so the same user and server on another port is a separate
    // account.
    return s.username + "@" + s.server + ":" + std::to_string(s.port);
}

std::string cytoscanLocalFolder() {
    std::error_code ec;
    const std::string exam = appState().hasExam() ? appState().examFolderPath() : std::string();
    // The exam's folder is used when it exists, then the "tempdir" setting, then the system temp
    // folder. Errors are swallowed through ec, so a system temp folder that cannot be found gives
    // "".
    if (!exam.empty() && std::filesystem::is_directory(exam, ec)) return exam;
    const std::string temp = settings().getString("directories", "tempdir", "");
    if (!temp.empty() && std::filesystem::is_directory(temp, ec)) return temp;
    return std::filesystem::temp_directory_path(ec).string();
}
