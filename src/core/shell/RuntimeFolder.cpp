/*
 * Finds or makes a folder that only this user can enter; both candidates pass the same checks of
 * ownership, type and mode.
 */
#include "core/shell/RuntimeFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool ownFolder(const std::string& path, struct stat& info) {
    // lstat does not follow a link, so a link to a folder fails S_ISDIR.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}
} // namespace

bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ownFolder(path, info) && (info.st_mode & 077) == 0;
}

std::string privateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && isPrivateFolder(runtime)) return runtime;

    const char* temp = std::getenv("TMPDIR");
    std::string folder = temp && *temp ? temp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += "/orvalis-" + std::to_string(::geteuid());
    ::mkdir(folder.c_str(), 0700);
    // mkdir's result is not checked because the folder may already exist; ownership and mode are
    // judged from the folder itself afterwards.
    struct stat info {};
    // Someone else's folder, or a link, is never used; our own is closed to others.
    if (!ownFolder(folder, info)) return {};
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
    return isPrivateFolder(folder) ? folder : std::string();
}
