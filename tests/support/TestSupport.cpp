/*
 * Helpers for tests: temporary folders, whole-file reads and writes, and running a program as a
 * child process. runProgram forks and sends the child's standard output and error into files in
 * its own TempDir. It execs with no shell, waits for the child, then reads both files back before
 * that folder is removed. runCli and useTestSettings point the command-line program and the
 * in-process settings and log at a test folder.
 */
#include "support/TestSupport.h"

#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    // create_directory returns false when the name already exists, so a clashing random name is
    // retried. It throws after 100 clashes.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("orvalis-test-" + std::to_string(rd()));
        if (fs::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

// The error_code overload keeps the destructor from throwing; a removal failure is ignored.
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// A file that cannot be opened yields an empty string.
std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::string text = readFileText(path);
    return {text.begin(), text.end()};
}

void writeFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace {
// Stops at end of file (read returns 0) or on an error (a negative return).
std::string drain(int fd) {
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
}
} // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
    TempDir outputs;
    std::string outFile = outputs.file("out"), errFile = outputs.file("err");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // putenv changes only the child's copy of the environment, which exec then passes on.
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execvp searches PATH when the name has no slash. If it returns, _exit ends the child
        // without running the parent's destructors, such as the one that would delete the outputs
        // folder.
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult result;
    // A child killed by signal 9 is reported as 128 + 9 = 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    int outFd = ::open(outFile.c_str(), O_RDONLY), errFd = ::open(errFile.c_str(), O_RDONLY);
    result.out = drain(outFd);
    result.err = drain(errFd);
    ::close(outFd);
    ::close(errFd);
    return result;
}

RunResult runCli(const std::vector<std::string>& args, const std::string& home) {
    // ORVALIS_BIN_DIR must be defined when this file is built.
    return runProgram(std::string(ORVALIS_BIN_DIR) + "/orvalis-cli", args, {"ORVALIS_HOME=" + home});
}

void useTestSettings(const TempDir& dir) {
    // Both paths lie inside dir, so they stop existing once that TempDir is destroyed.
    settings().setFile(dir.file("orvalis.ini"));
    setLogFileName(dir.file("orvalis.log"));
}

nlohmann::json RunResult::json() const {
    // Throws a parse error if the output is not exactly one JSON value.
    return nlohmann::json::parse(out);
}
