/*
 * Builds FTP URLs from the server and port settings and prepares a libcurl handle for one
 * logged-in transfer. FtpClient and FtpFetchRun call setFtpOptions before every request, and
 * ftpSessionAvailable guards libcurl's one-time global start.
 */
#include "core/cytoscan/FtpCurl.h"

#include "core/cytoscan/FtpClient.h"

#include <memory>
#include <sstream>

std::string ftpHost(const std::string& server) {
    std::string host = server;
    if (host.rfind("ftp://", 0) == 0) host = host.substr(6);
    while (!host.empty() && host.back() == '/') host.pop_back();
    if (host.empty()) return {};
    for (unsigned char c : host)
        if (c <= ' ' || c == '@' || c == '/' || c == '\\' || c == '?' || c == '#' || c == 0x7f) return {};
    // An IPv6 address needs brackets in a URL.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return host;
}

std::string ftpUrl(const FtpSettings& settings, const std::string& remotePath, bool folder) {
    std::ostringstream url;
    url << "ftp://" << ftpHost(settings.server) << ":" << settings.port << "/%2F";
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    std::istringstream parts(remotePath);
    std::string segment;
    bool first = true;
    while (std::getline(parts, segment, '/')) {
        // Empty segments are skipped, so "//rec//" names the same folder as "/rec".
        if (segment.empty()) continue;
        char* escaped = curl_easy_escape(curl.get(), segment.data(), int(segment.size()));
        url << (first ? "" : "/") << (escaped ? escaped : "");
        curl_free(escaped);
        first = false;
    }
    if (folder) url << "/";
    return url.str();
}

void setFtpOptions(CURL* curl, const FtpLogin& login, const std::string& url, char* errorBuffer) {
    // Resetting first drops options such as NOBODY, RANGE or WRITEDATA that the previous request
    // left on the same handle.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, login.settings.username.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, login.password.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, FtpAgentName);
    // CURLUSESSL_TRY asks for TLS but goes on unencrypted when the server refuses it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(login.settings.tls ? CURLUSESSL_TRY : CURLUSESSL_NONE));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // A stalled server ends the transfer instead of hanging the program.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A transfer that stays below 1 byte per second for 30 seconds is aborted.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    errorBuffer[0] = 0;
}

bool ftpSessionAvailable() {
    // A function-local static makes the global start run only once, even with several threads; a
    // failure is cached and never retried.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}
