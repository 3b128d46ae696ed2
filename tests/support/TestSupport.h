#pragma once
// Helpers shared by the test programs.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string readFileText(const std::string& path);
std::vector<uint8_t> readFileBytes(const std::string& path);
void writeFileText(const std::string& path, const std::string& text);
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The result of running a program: exit code, standard output and standard error.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Standard output parsed as JSON (include <nlohmann/json.hpp> to use it).
    nlohmann::json json() const;
};

// Runs a program with arguments (no shell); `env` entries "NAME=value" are added.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {});

// Runs orvalis-cli from the build with ORVALIS_HOME set to `home`.
RunResult runCli(const std::vector<std::string>& args, const std::string& home);

// Points the settings store and the log into `dir` (for tests of code that reads settings).
void useTestSettings(const TempDir& dir);
