/*
 * Keeps the folder of the last used file under "settings"/"directory" in the settings store, and
 * can make that folder the process's current directory.
 */
#include "core/settings/WorkingDirectory.h"

#include "core/settings/SettingsStore.h"

#include <filesystem>
#include <system_error>

void saveWorkingDirectory(const std::string& filePath) {
    // "/data/run/a.mve" stores "/data/run/", with the trailing slash kept.
    size_t slash = filePath.find_last_of('/');
    std::string folder;
    if (slash != std::string::npos) {
        folder = filePath.substr(0, slash + 1);
    } else {
        std::error_code ec;
        folder = std::filesystem::current_path(ec).string() + "/";
    }
    settings().setString("settings", "directory", folder);
}

std::string getWorkingDirectory() {
    return settings().getString("settings", "directory", "./");
}

bool restoreWorkingDirectory() {
    std::error_code ec;
    // The error code form reports a missing or inaccessible folder as a false result instead of
    // throwing.
    std::filesystem::current_path(getWorkingDirectory(), ec);
    return !ec;
}
