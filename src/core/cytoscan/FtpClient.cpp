/*
 * Keeps one libcurl easy handle for a logged-in FTP session and runs each request on it to
 * completion. connect checks the login, list fetches a folder listing and hands it to
 * parseFtpListing, and preview reads at most FtpPreviewBytes of a file. Every request first resets
 * the handle through setFtpOptions with the stored login, so no option of an earlier request
 * carries over. Each request ends in perform, which records the text that lastError returns.
 * previewText then turns preview bytes into UTF-8 that can be displayed.
 */
#include "core/cytoscan/FtpClient.h"

#include "core/shell/Log.h"

namespace {
// Write callback of the listing: it keeps every byte, and returning the full count tells libcurl
// the write succeeded.
size_t appendAll(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

struct Limited {
    std::string* out;
    size_t limit;
};

// Write callback of the preview: it appends only up to `limit` bytes in total. With 4000 bytes
// held and a 16384-byte chunk, room is 95, so 95 bytes are appended and 0 is returned; libcurl
// then aborts with a write error, which preview counts as success.
size_t appendLimited(char* data, size_t size, size_t count, void* user) {
    auto* l = static_cast<Limited*>(user);
    const size_t room = l->limit - l->out->size();
    l->out->append(data, std::min(room, size * count));
    // Returning less stops a server that ignores the byte range.
    return room >= size * count ? size * count : 0;
}
} // namespace

FtpClient::FtpClient() {
    // libcurl's global start runs once per process; when it fails, curl_ stays null and every
    // later request reports that there is no session.
    if (ftpSessionAvailable()) curl_ = curl_easy_init();
    if (!curl_) logPrintf("ftp: %s\n", NoInternetSessionText);
}

FtpClient::~FtpClient() {
    if (curl_) curl_easy_cleanup(curl_);
}

FtpClient::Connect FtpClient::connect(const FtpSettings& settings, const std::string& password) {
    // The login is stored before any check, so login() reflects the last attempt even when that
    // attempt fails.
    disconnect();
    login_ = {settings, password};
    if (settings.server.empty()) {
        error_ = BadFtpUrlText;
        return Connect::EmptyServer;
    }
    if (!curl_) {
        error_ = NoInternetSessionText;
        return Connect::Failed;
    }
    // Ports outside 1 to 65535, and servers that ftpHost rejects, fail without any network
    // traffic.
    if (ftpHost(settings.server).empty() || settings.port < 1 || settings.port > 65535) {
        error_ = "not a server name: " + settings.server + ":" + std::to_string(settings.port);
        logPrintf("ftp: %s\n", error_.c_str());
        return Connect::Failed;
    }
    // Logging in and changing to the root without a transfer checks the login.
    setFtpOptions(curl_, login_, ftpUrl(settings, "/", true), errorBuffer_);
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    connected_ = perform("connect");
    return connected_ ? Connect::Connected : Connect::Failed;
}

void FtpClient::disconnect() {
    connected_ = false;
    // A reset handle forgets the options; its cached connection is closed with a fresh handle.
    if (curl_) {
        curl_easy_cleanup(curl_);
        // If the new handle cannot be made, curl_ stays null and sessionOpen turns false, so the
        // next connect fails with the no-session text.
        curl_ = curl_easy_init();
    }
}

bool FtpClient::perform(const std::string& what) {
    const CURLcode code = curl_easy_perform(curl_);
    char* url = nullptr;
    curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &url);
    if (code == CURLE_OK) {
        error_.clear();
        return true;
    }
    // The text is libcurl's message for the code plus the detail in errorBuffer_. setFtpOptions
    // cleared that buffer before this transfer, so it never repeats an older message.
    error_ =
        std::string(curl_easy_strerror(code)) + (errorBuffer_[0] ? std::string(": ") + errorBuffer_ : "");
    logPrintf("ftp: %s %s failed: %s\n", what.c_str(), url ? url : "", error_.c_str());
    return false;
}

bool FtpClient::list(const std::string& folder, std::vector<FtpEntry>& entries) {
    entries.clear();
    if (!connected_) return false;
    std::string listing;
    setFtpOptions(curl_, login_, ftpUrl(login_.settings, folder, true), errorBuffer_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, appendAll);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &listing);
    // A listing that takes more than 60 seconds in all ends as a failure.
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 60L);
    if (!perform("list")) return false;
    entries = parseFtpListing(listing);
    return true;
}

bool FtpClient::preview(const std::string& remotePath, std::string& bytes) {
    bytes.clear();
    if (!connected_) return false;
    Limited limited{&bytes, FtpPreviewBytes};
    setFtpOptions(curl_, login_, ftpUrl(login_.settings, remotePath, false), errorBuffer_);
    curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, 1L);
    // The range asks for bytes 0 to 4094, which is exactly FtpPreviewBytes; appendLimited caps the
    // text for servers that send more.
    curl_easy_setopt(curl_, CURLOPT_RANGE, "0-4094");
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, appendLimited);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &limited);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 60L);
    if (perform("preview")) return true;
    // The write stopped by us once the preview was full.
    return bytes.size() == FtpPreviewBytes;
}

std::string previewText(const std::string& bytes) {
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            out += (c >= 0x20 && c != 0x7f) || c == '\t' || c == '\n' || c == '\r' ? std::string(1, char(c))
                                                                                   : replacement;
            ++i;
            continue;
        }
        // Lead bytes C2–DF, E0–EF and F0–F4 start 2-, 3- and 4-byte sequences. C0, C1, F5–FF and
        // stray continuation bytes get length 0 and are replaced.
        int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (int k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (valid && length >= 3) {
            const unsigned char c1 = bytes[i + 1];
            // No overlong forms, no surrogates, nothing above U+10FFFF.
            valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0) && !(c == 0xF0 && c1 < 0x90) &&
                    !(c == 0xF4 && c1 >= 0x90);
        }
        if (valid) {
            out.append(bytes, i, size_t(length));
            i += size_t(length);
        } else {
            // A bad sequence costs one replacement for its lead byte only, and scanning resumes at
            // the next byte. A character cut off at the end of a 4095-byte preview therefore gives
            // one replacement per leftover byte.
            out += replacement;
            ++i;
        }
    }
    return out;
}
