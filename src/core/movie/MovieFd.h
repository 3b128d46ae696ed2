#pragma once
// An open movie or output file: a descriptor with positioned whole reads and
// writes, and the advisory lock that stands for "deny-write" sharing: readers
// share the file, a writer holds it alone.

#include <cstddef>
#include <cstdint>
#include <string>

class CZRimage;

class MovieFd {
public:
    MovieFd() = default;
    ~MovieFd();
    MovieFd(const MovieFd&) = delete;
    MovieFd& operator=(const MovieFd&) = delete;

    // Only regular files are opened. False (with errorText) on failure.
    bool openRead(const std::string& path);
    bool openReadWrite(const std::string& path);
    // Creates or truncates the file, read-write.
    bool create(const std::string& path);
    void close();

    bool isOpen() const { return fd_ >= 0; }
    bool writable() const { return writable_; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    int64_t size() const;

    // Whole reads and writes at an offset; false on a short transfer.
    bool readAt(int64_t offset, void* out, size_t n) const;
    bool writeAt(int64_t offset, const void* data, size_t n);
    // The stored rows of an image (rowBytes each, no padding), straight from or
    // to the image's buffer.
    bool readRows(int64_t offset, CZRimage& image) const;
    bool writeRows(int64_t offset, const CZRimage& image);
    bool truncate(int64_t size);
    // Gives the file its blocks up to `size` at once (it reads as zeros there);
    // false where the file system cannot, or the disc has no room.
    bool reserve(int64_t size);

    // `n` bytes at `offset` where they lie in the page cache, through a
    // read-only mapping of the whole file made on first use (no copy); null
    // when they lie beyond the file or it cannot be mapped. Valid until the
    // file is closed, reopened or truncated. Only a writer outside this
    // program that cuts the file short (the lock keeps ours out) could fault.
    const uint8_t* mapped(int64_t offset, size_t n) const;

    // What went wrong last, for messages ("No space left on device").
    const std::string& errorText() const { return error_; }

private:
    bool openWith(const std::string& path, int flags, bool exclusive);
    void fail(const char* what) const;
    void unmap() const;

    int fd_ = -1;
    mutable void* map_ = nullptr;
    mutable size_t mapBytes_ = 0;
    bool writable_ = false;
    std::string path_;
    mutable std::string error_;
};

// Copies a file in chunks (movie files may be larger than memory).
bool copyMovieFile(const std::string& from, const std::string& to, std::string& error);
// Renames, or copies and deletes when the two names are on different file systems.
bool moveMovieFile(const std::string& from, const std::string& to, std::string& error);
