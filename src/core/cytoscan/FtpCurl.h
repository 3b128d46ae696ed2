#pragma once
// What every libcurl transfer of the FTP client shares: the URL of a remote
// path and the options of a logged-in transfer. Credentials go through
// CURLOPT_USERNAME/PASSWORD only, so no URL ever carries them.

#include "core/cytoscan/FtpSettings.h"

#include <curl/curl.h>

#include <string>

struct FtpLogin {
    FtpSettings settings;
    std::string password;
};

// The host part of the "server" setting ("ftp://" and a trailing "/" allowed),
// or "" when it is empty or not a host name (blanks, "@", "/" inside).
std::string ftpHost(const std::string& server);
// "ftp://host:port/%2F<segments>" with every segment percent-encoded; a folder
// ends with "/" so the server lists it.
std::string ftpUrl(const FtpSettings& settings, const std::string& remotePath, bool folder);
// Resets `curl` and sets login, port, TLS, timeouts and the agent name.
void setFtpOptions(CURL* curl, const FtpLogin& login, const std::string& url, char* errorBuffer);
// Starts libcurl once per process; false when it cannot.
bool ftpSessionAvailable();
