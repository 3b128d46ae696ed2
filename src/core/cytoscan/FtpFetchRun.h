#pragma once
// Fetching a Cytoscan recording: the header in text (ASCII) mode, then the
// file with the second extension ("raw") in binary mode, into a local folder.
// A step-run, so the desktop program shows progress with Cancel and never
// freezes, and the command-line tool loops:
//
//     FtpFetchRun run(client.login(), "/rec/a.hdr", folder);
//     bool ok = run.runAll();   // or start(), step() per timer tick, finish()
//
// Local names: the remote name after its last "/", with "-1", "-2", ... before
// the extension when that name (or its partner's) already exists, so nothing
// is overwritten and the pair keeps one stem. A file cut short is removed.

#include "core/cytoscan/FtpCurl.h"

#include <cstdio>
#include <string>

inline constexpr const char* ErrorGettingFileText = "error getting file";
inline constexpr const char* ErrorGettingSecondFileText = "error getting second file";

class FtpFetchRun {
public:
    FtpFetchRun(FtpLogin login, std::string remotePath, std::string localFolder,
                std::string secondExtension = "raw");
    ~FtpFetchRun();
    FtpFetchRun(const FtpFetchRun&) = delete;
    FtpFetchRun& operator=(const FtpFetchRun&) = delete;

    // Checks the names and picks the local ones; false (error() says why) when
    // there is nothing to fetch or the remote name cannot be a local file.
    bool start();
    // Moves the transfer on for at most a few milliseconds; true while more remains.
    bool step();
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    // True when every file arrived; then "ftp"/"path" = the remote path.
    bool finish();
    bool runAll();

    double progress() const;
    std::string progressText() const;
    // "error getting file", "error getting second file", or why start() refused.
    const std::string& error() const { return error_; }
    const std::string& localPath() const { return localPaths_[0]; }
    const std::string& localSecondPath() const { return localPaths_[1]; }

private:
    bool begin(int file);
    void end(bool ok);

    FtpLogin login_;
    std::string remotePaths_[2];
    std::string localPaths_[2];
    std::string localFolder_;
    std::string secondExtension_;
    int files_ = 0;
    int current_ = -1; // the file being fetched, -1 before the first
    bool failed_ = false;
    bool cancelled_ = false;
    bool done_ = false;
    std::string error_;
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    std::FILE* out_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};
