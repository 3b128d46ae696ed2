/*
 * Derives the program's folder and the names of its settings, defaults and log files from the
 * program file path, and keeps one copy in a function-local static. initAppPaths fills that copy,
 * seeds the settings file from the defaults file, names the log and binds the settings store.
 * Until initAppPaths runs, appPaths returns empty strings.
 */
#include "core/shell/AppPaths.h"

#include "core/settings/SettingsStore.h"
#include "core/shell/Files.h"
#include "core/shell/Log.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
AppPaths& current() {
    static AppPaths paths;
    return paths;
}
} // namespace

AppPaths resolveAppPaths(const std::string& programFile, const std::string& programName) {
    AppPaths p;
    size_t slash = programFile.find_last_of('/');
    // "/opt/x/tool.bin" gives the folder "/opt/x/" and the name "tool". A bare "tool" gives "./"
    // and "tool".
    p.appDir = slash == std::string::npos ? std::string("./") : programFile.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? programFile : programFile.substr(slash + 1);
    if (!programName.empty()) {
        name = programName;
    } else if (size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    if (const char* home = std::getenv("ORVALIS_HOME"); home && *home) {
        p.appDir = home;
        // A trailing '/' is added so the stem below is the folder plus the name.
        if (p.appDir.back() != '/') p.appDir += '/';
    }
    p.pathStem = p.appDir + name;
    p.settingsFile = p.pathStem + ".ini";
    p.defaultsFile = p.pathStem + ".def";
    p.logFile = p.pathStem + ".log";
    return p;
}

std::string runningProgramFile() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, a fixed relative program name is used, so the paths land in
    // the current directory.
    return ec ? std::string("./orvalis") : exe.string();
}

bool seedSettingsFile(const AppPaths& paths) {
    std::error_code ec;
    // Any ".ini" file in the folder, not only this program's, prevents seeding. A folder that
    // cannot be listed yields no entries, and the copy is tried.
    for (const auto& entry : fs::directory_iterator(paths.appDir, ec)) {
        if (entry.path().extension() == ".ini") return false;
    }
    return copyFileBytes(paths.defaultsFile, paths.settingsFile);
}

const AppPaths& initAppPaths(const std::string& programFile, const std::string& programName) {
    AppPaths& p = current();
    p = resolveAppPaths(programFile, programName);
    // The seeding result is ignored; seeding runs before the store is bound to the settings file.
    seedSettingsFile(p);
    setLogFileName(p.logFile);
    settings().setFile(p.settingsFile);
    return p;
}

const AppPaths& appPaths() {
    return current();
}
