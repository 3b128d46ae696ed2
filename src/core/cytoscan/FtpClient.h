#pragma once
// The FTP connection of the Cytoscan import over libcurl: log in, list a
// folder, read the start of a file. Fetching whole files is FtpFetchRun's work.
// Every call runs to its end; none of them transfers more than a listing or
// the first 4095 bytes of a file.

#include "core/cytoscan/FtpCurl.h"
#include "core/cytoscan/FtpListing.h"
#include "core/cytoscan/FtpSettings.h"

#include <string>
#include <vector>

inline constexpr const char* FtpAgentName = "Quorvane";
inline constexpr int IDS_NO_INTERNET_SESSION = 11007;
inline constexpr const char* NoInternetSessionText =
    "Cannot open an Internet Session.  Please check your internet configuration.";
inline constexpr int IDS_BAD_FTP_URL = 11044;
inline constexpr const char* BadFtpUrlText = "Please enter a valid FTP URL";
inline constexpr const char* NoFtpConnectionText = "No FTP connection.";
inline constexpr const char* AttemptingToReadText = "attempting to read ";
inline constexpr size_t FtpPreviewBytes = 4095;

class FtpClient {
public:
    enum class Connect { Connected, EmptyServer, Failed };

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // False when libcurl could not start (message 11007).
    bool sessionOpen() const { return curl_ != nullptr; }
    // Drops any connection, then logs in, so a wrong password fails here.
    Connect connect(const FtpSettings& settings, const std::string& password);
    void disconnect();
    bool connected() const { return connected_; }

    // A fresh listing of `folder` ("/" is the root).
    bool list(const std::string& folder, std::vector<FtpEntry>& entries);
    // The first 4095 bytes of a file, in text (ASCII) transfer mode.
    bool preview(const std::string& remotePath, std::string& bytes);

    const FtpLogin& login() const { return login_; }
    // Why the last call failed, for the log (never with a password in it).
    const std::string& lastError() const { return error_; }

private:
    bool perform(const std::string& what);

    CURL* curl_ = nullptr;
    FtpLogin login_;
    bool connected_ = false;
    std::string error_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

// Bytes shown as text: valid UTF-8 as it is, tabs and line ends kept, every
// other control character and every byte that is not UTF-8 as U+FFFD.
std::string previewText(const std::string& bytes);
