/*
 * Small whole-file helpers over stdio and POSIX calls: readWholeFile is readFileIfPresent reduced
 * to a yes or no, and copyFileBytes reads the whole source into memory before writing the target.
 */
#include "core/shell/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
} // namespace

bool readWholeFile(const std::string& path, std::string& out) {
    return readFileIfPresent(path, out) == FileRead::Read;
}

FileRead readFileIfPresent(const std::string& path, std::string& out) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    // errno is the one fopen left: only ENOENT counts as Missing, and any other failure, such as
    // no permission, counts as Failed.
    if (!f) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) out.append(buffer, n);
    return std::ferror(f.get()) ? FileRead::Failed : FileRead::Read;
}

bool replaceFileAtomically(const std::string& path, const std::string& contents) {
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat existing {};
    // The new file takes the permission bits of the file it replaces, or 0644 when there is none
    // yet.
    fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    bool ok = true;
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at `done`; a zero or negative
    // result ends it as a failure.
    while (ok && done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

bool copyFileBytes(const std::string& from, const std::string& to) {
    std::string contents;
    if (!readWholeFile(from, contents)) return false;
    FilePtr f(std::fopen(to.c_str(), "wb"));
    if (!f) return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f.get()) == contents.size();
    // release hands the FILE to fclose here, so its result can be checked and the deleter does not
    // close it a second time.
    return (std::fclose(f.release()) == 0) && ok;
}
