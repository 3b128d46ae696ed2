#pragma once
// A real FTP server for tests: Debian's pyftpdlib serving a folder read-only on
// 127.0.0.1 and a free port, with one user and password. Stopped with the object.

#include <string>

class FtpTestServer {
public:
    FtpTestServer(const std::string& folder, const std::string& user, const std::string& password);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // False when the server did not come up (then `problem` says why).
    bool running() const { return running_; }
    int port() const { return port_; }
    const std::string& problem() const { return problem_; }

private:
    int pid_ = -1;
    int port_ = 0;
    bool running_ = false;
    std::string problem_;
};

// A port on 127.0.0.1 that nothing listens on (just now).
int freeLocalPort();
