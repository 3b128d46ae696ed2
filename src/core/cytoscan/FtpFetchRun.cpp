/*
 * Downloads a header file, and optionally its partner with another extension, into a local folder,
 * one file after the other on a single libcurl multi handle. start picks unused local names and
 * opens the first transfer. step drives the multi handle and, through end, closes each finished
 * file and begins the next. finish settles the result and records the remote path. end is the one
 * place that removes a failed file and sets error_, failed_ and done_; current_ is -1 before begin
 * runs and after a file could not be created.
 */
#include "core/cytoscan/FtpFetchRun.h"

#include "core/cytoscan/FtpListing.h"
#include "core/shell/Log.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    // fwrite's item count times size is the number of bytes written; a short write makes libcurl
    // abort the transfer with a write error.
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// "rec.hdr" -> {"rec", ".hdr"}; a leading dot is part of the stem.
std::pair<std::string, std::string> splitExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

// symlink_status makes a dangling link count as taken; when the status cannot be read, the path
// counts as free.
bool taken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}
} // namespace

FtpFetchRun::FtpFetchRun(FtpLogin login, std::string remotePath, std::string localFolder,
                         std::string secondExtension)
    : login_(std::move(login)), localFolder_(std::move(localFolder)),
      secondExtension_(std::move(secondExtension)) {
    remotePaths_[0] = std::move(remotePath);
}

FtpFetchRun::~FtpFetchRun() {
    if (!done_ && current_ >= 0) end(false);
    if (multi_) curl_multi_cleanup(multi_);
}

bool FtpFetchRun::start() {
    error_.clear();
    // Nothing is fetched for an empty remote path; files_ stays 0, so progress reports 0.
    if (remotePaths_[0].empty()) return false;
    files_ = secondExtension_.empty() ? 1 : 2;
    // The partner's remote path is the header path with its extension swapped, so "/rec/a.hdr"
    // with "raw" gives "/rec/a.raw".
    if (files_ == 2) remotePaths_[1] = replaceRemoteExtension(remotePaths_[0], secondExtension_);
    std::string names[2];
    for (int f = 0; f < files_; ++f) {
        names[f] = remoteBaseName(remotePaths_[f]);
        if (!safeRemoteName(names[f])) {
            error_ = "The remote name \"" + names[f] + "\" cannot be used as a local file name.";
            logPrintf("ftp: %s\n", error_.c_str());
            return false;
        }
    }
    std::error_code ec;
    if (!fs::is_directory(localFolder_, ec)) {
        error_ = "The local folder \"" + localFolder_ + "\" does not exist.";
        return false;
    }
    const auto [stem, extension] = splitExtension(names[0]);
    const std::string secondExtension = files_ == 2 ? splitExtension(names[1]).second : "";
    // Tries "a.hdr"/"a.raw", then "a-1.hdr"/"a-1.raw" and so on up to n = 9999. A pair is used
    // only when both of its names are free, so the two files keep one stem.
    for (int n = 0; n < 10000 && localPaths_[0].empty(); ++n) {
        const std::string base = n == 0 ? stem : stem + "-" + std::to_string(n);
        const fs::path first = fs::path(localFolder_) / (base + extension);
        const fs::path second = fs::path(localFolder_) / (n == 0 ? names[1] : base + secondExtension);
        if (taken(first) || (files_ == 2 && taken(second))) continue;
        localPaths_[0] = first.string();
        if (files_ == 2) localPaths_[1] = second.string();
    }
    if (localPaths_[0].empty()) {
        error_ = "No free local name for \"" + names[0] + "\" in \"" + localFolder_ + "\".";
        return false;
    }
    multi_ = curl_multi_init();
    // Both the multi handle and libcurl's global start are needed before the first transfer
    // begins.
    if (!multi_ || !ftpSessionAvailable()) {
        error_ = ErrorGettingFileText;
        return false;
    }
    logPrintf("ftp: fetching %s into %s\n", remotePaths_[0].c_str(), localPaths_[0].c_str());
    return begin(0);
}

bool FtpFetchRun::begin(int file) {
    current_ = file;
    // O_EXCL makes the open fail if a file of this name appeared after start chose it, so an
    // existing file is never overwritten.
    const int fd = ::open(localPaths_[file].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    out_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out_) {
        if (fd >= 0) ::close(fd);
        logPrintf("ftp: cannot create %s\n", localPaths_[file].c_str());
        error_ = file == 0 ? ErrorGettingFileText : ErrorGettingSecondFileText;
        // With current_ back at -1, the destructor skips end and finish returns false.
        failed_ = done_ = true;
        current_ = -1;
        return false;
    }
    easy_ = curl_easy_init();
    if (!easy_) {
        // end removes the empty file just created and records the error.
        end(false);
        return false;
    }
    setFtpOptions(easy_, login_, ftpUrl(login_.settings, remotePaths_[file], false), errorBuffer_);
    // The header as text, the frames as they are.
    curl_easy_setopt(easy_, CURLOPT_TRANSFERTEXT, file == 0 ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, out_);
    curl_multi_add_handle(multi_, easy_);
    return true;
}

void FtpFetchRun::end(bool ok) {
    if (easy_) {
        // libcurl's own detail is logged only when the transfer failed and left a message.
        if (!ok && errorBuffer_[0]) logPrintf("ftp: %s: %s\n", remotePaths_[current_].c_str(), errorBuffer_);
        curl_multi_remove_handle(multi_, easy_);
        curl_easy_cleanup(easy_);
        easy_ = nullptr;
    }
    // A failing fclose (on a full disk, for example) makes the file count as cut short.
    if (out_ && std::fclose(out_) != 0) ok = false;
    out_ = nullptr;
    if (!ok) {
        // A file cut short would import as a shorter recording: it goes.
        std::error_code ec;
        fs::remove(localPaths_[current_], ec);
        if (error_.empty())
            error_ = cancelled_      ? "Fetch cancelled."
                     : current_ == 0 ? ErrorGettingFileText
                                     : ErrorGettingSecondFileText;
        logPrintf("ftp: %s (%s)\n", error_.c_str(), remotePaths_[current_].c_str());
        failed_ = done_ = true;
        return;
    }
    if (current_ + 1 < files_) {
        // The second file starts from here, inside step, right after the first one succeeded.
        begin(current_ + 1);
    } else {
        done_ = true;
    }
}

bool FtpFetchRun::step() {
    if (done_ || current_ < 0) return false;
    if (cancelled_) {
        end(false);
        return false;
    }
    int running = 0;
    // Waits at most 20 ms for socket activity, which bounds the time one step takes.
    curl_multi_poll(multi_, nullptr, 0, 20, nullptr);
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE || msg->easy_handle != easy_) continue;
        end(msg->data.result == CURLE_OK);
        // Stopping after the current handle's message matters, because end may already have added
        // the next file's handle.
        break;
    }
    return !done_;
}

bool FtpFetchRun::finish() {
    // A run left unfinished counts as failed, which removes the partial file.
    if (current_ >= 0 && !done_) end(false);
    if (current_ < 0 || failed_) return false;
    // Only a complete fetch stores the header path as "ftp"/"path".
    saveFtpPath(remotePaths_[0]);
    logPrintf("ftp: fetched %s\n", remotePaths_[0].c_str());
    return true;
}

bool FtpFetchRun::runAll() {
    if (start())
        while (step()) {
        }
    return finish();
}

double FtpFetchRun::progress() const {
    if (files_ == 0 || current_ < 0) return 0;
    if (done_) return 1;
    double fraction = 0;
    curl_off_t got = 0, total = -1;
    if (easy_ && curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &got) == CURLE_OK &&
        curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) == CURLE_OK && total > 0)
        fraction = std::min(1.0, double(got) / double(total));
    return (current_ + fraction) / files_;
}

std::string FtpFetchRun::progressText() const {
    if (current_ < 0) return "Fetching";
    curl_off_t got = 0;
    if (easy_) curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &got);
    // Shows whole kilobytes, so 1500 bytes appear as 1 KB.
    return "Fetching " + remoteBaseName(remotePaths_[std::min(current_, files_ - 1)]) + ": " +
           std::to_string(got / 1024) + " KB";
}
