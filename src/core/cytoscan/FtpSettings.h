#pragma once
// The FTP settings of the Cytoscan import, section "ftp" of the settings store,
// and the seam through which the password is kept: never in the settings file.

#include <map>
#include <optional>
#include <string>

struct FtpSettings {
    std::string header = "hdr"; // extension of the header file, without the dot
    std::string server;         // empty until the user names the device
    std::string path = "/";     // remote folder last used
    int port = 21;
    std::string username = "anonymous";
    bool tls = false; // "ftps": explicit TLS (AUTH TLS) when the server offers it
};

// Reads section "ftp" (the defaults above for missing keys).
FtpSettings loadFtpSettings();
// Writes "server", "path", "port", "username" and "ftps"; a password is never written.
void saveFtpSettings(const FtpSettings& settings);
// "ftp"/"path": written back after a successful fetch.
void saveFtpPath(const std::string& remotePath);

// Passwords by account. The desktop program keeps them in the desktop keyring
// where one runs and otherwise asks once per run; the command-line tool takes
// the environment's; tests hold them in memory.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The password of `account`, or nullopt when none is known (the caller may ask).
    virtual std::optional<std::string> password(const std::string& account) = 0;
    virtual void remember(const std::string& account, const std::string& password) = 0;
};

// Held for the run only.
class MemorySecretStore : public SecretStore {
public:
    std::optional<std::string> password(const std::string& account) override;
    void remember(const std::string& account, const std::string& password) override;

private:
    std::map<std::string, std::string> passwords_;
};

// The account a password belongs to: "user@server:port", no password in it.
std::string ftpAccount(const FtpSettings& settings);

// Where fetched recordings go: the current examination's folder, else the
// temporary work folder ("directories"/"tempdir"), else the system's.
std::string cytoscanLocalFolder();
