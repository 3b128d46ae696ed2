/*
 * Runs a pyftpdlib FTP server as a child process for tests. freeLocalPort asks the kernel for an
 * unused loopback port by binding port 0; the constructor forks, silences the child's output and
 * execs python3 on that port, then polls until a connect to the port succeeds, the child exits or
 * about 10 s pass, setting problem_ when it fails. The destructor stops and reaps the child only
 * while pid_ is positive.
 */
#include "support/FtpTestServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in a = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}
} // namespace

// Returns 0 if the socket cannot be made, bound or named.
int freeLocalPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t length = sizeof a;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0) ::close(s);
    return port;
}

FtpTestServer::FtpTestServer(const std::string& folder, const std::string& user,
                             const std::string& password) {
    port_ = freeLocalPort();
    const std::string portText = std::to_string(port_);
    // Debian's interpreter: the one on PATH may lack Debian's modules.
    std::vector<std::string> args = {"/usr/bin/python3",
                                     "-m",
                                     "pyftpdlib",
                                     "-i",
                                     "127.0.0.1",
                                     "-p",
                                     portText,
                                     "-d",
                                     folder,
                                     "-u",
                                     user,
                                     "-P",
                                     password};
    pid_ = fork();
    if (pid_ == 0) {
        // The child's stdout and stderr go to /dev/null so the server's logging stays out of test
        // output.
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit skips the exit handlers the child inherited from the
        // test process.
        _exit(127);
    }
    if (pid_ < 0) {
        problem_ = "fork failed";
        return;
    }
    // Up to 200 tries 50 ms apart, about 10 s in all.
    for (int i = 0; i < 200 && !running_; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is already reaped, so the destructor must not signal it.
            pid_ = -1;
            problem_ = "/usr/bin/python3 -m pyftpdlib ended at once (is python3-pyftpdlib installed?)";
            return;
        }
        running_ = accepts(port_);
        if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!running_) problem_ = "pyftpdlib did not listen on port " + portText;
}

FtpTestServer::~FtpTestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // Waits so no zombie process is left behind.
        waitpid(pid_, nullptr, 0);
    }
}
