/*
 * Wraps one POSIX descriptor for movie files. Every open goes through openWith, which opens
 * without blocking, accepts only a regular file, takes a non-blocking flock (shared for reading,
 * exclusive otherwise) and only then truncates a created file. Transfers loop until every byte has
 * moved, and turn a failure or an early end into false with a message in error_. mapped() uses a
 * read-only mapping made on first use, which close and truncate drop first.
 */
#include "core/movie/MovieFd.h"

#include "core/image/CZRimage.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

MovieFd::~MovieFd() {
    close();
}

// Reads errno, so it must run before any other system call can change it.
void MovieFd::fail(const char* what) const {
    error_ = std::string(what) + ": " + std::strerror(errno);
}

// Closes the earlier file first, so a failed open leaves the object closed.
bool MovieFd::openWith(const std::string& path, int flags, bool exclusive) {
    close();
    // Non-blocking, so that a FIFO given as a movie cannot hang the open.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        fail("cannot open");
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = "not a regular file";
        ::close(fd);
        return false;
    }
    // LOCK_NB makes a conflicting lock fail at once instead of waiting; shared locks coexist,
    // while an exclusive one is refused when any other holder has the file.
    if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        error_ = exclusive ? "the file is in use" : "the file is being written";
        ::close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Created files are truncated only once the lock is held, and only when
    // they hold something: on ext4, truncating even an empty file makes its
    // close wait for the whole recording to be flushed.
    if ((flags & O_CREAT) && info.st_size > 0 && ftruncate(fd, 0) != 0) {
        fail("cannot truncate");
        ::close(fd);
        return false;
    }
    fd_ = fd;
    writable_ = (flags & O_ACCMODE) != O_RDONLY;
    path_ = path;
    error_.clear();
    return true;
}

bool MovieFd::openRead(const std::string& path) {
    return openWith(path, O_RDONLY, false);
}

bool MovieFd::openReadWrite(const std::string& path) {
    return openWith(path, O_RDWR, true);
}

bool MovieFd::create(const std::string& path) {
    return openWith(path, O_RDWR | O_CREAT, true);
}

void MovieFd::close() {
    unmap();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    writable_ = false;
}

// The mapping is sized to the file at first use; if the file grows later, ranges past mapBytes_
// give null until close or truncate drops the mapping. An empty file gives null.
const uint8_t* MovieFd::mapped(int64_t offset, size_t n) const {
    if (fd_ < 0 || offset < 0) return nullptr;
    if (!map_) {
        const int64_t bytes = size();
        if (bytes <= 0) return nullptr;
        void* p = mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, fd_, 0);
        if (p == MAP_FAILED) return nullptr;
        map_ = p;
        mapBytes_ = size_t(bytes);
    }
    // Compares by subtraction so that offset + n cannot overflow; e.g. with 100 mapped bytes,
    // offset 90 with n 10 passes and n 11 fails.
    if (uint64_t(offset) > mapBytes_ || n > mapBytes_ - uint64_t(offset)) return nullptr;
    return static_cast<const uint8_t*>(map_) + offset;
}

void MovieFd::unmap() const {
    if (map_) munmap(map_, mapBytes_);
    map_ = nullptr;
    mapBytes_ = 0;
}

int64_t MovieFd::size() const {
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) return -1;
    return int64_t(info.st_size);
}

// A short pread continues where it stopped and EINTR retries; a zero return means the file ended
// before n bytes.
bool MovieFd::readAt(int64_t offset, void* out, size_t n) const {
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        ssize_t got = ::pread(fd_, p, n, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0)
                fail("read failed");
            else
                error_ = "the file ends early";
            return false;
        }
        p += got;
        n -= size_t(got);
        offset += got;
    }
    return true;
}

bool MovieFd::writeAt(int64_t offset, const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        ssize_t put = ::pwrite(fd_, p, n, off_t(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A zero-byte pwrite is reported as a full disc rather than with a stale errno.
            if (put == 0) errno = ENOSPC;
            fail("write failed");
            return false;
        }
        p += put;
        n -= size_t(put);
        offset += put;
    }
    return true;
}

namespace {
// Rows scattered over a padded buffer, in batches the kernel accepts.
template <typename Transfer>
bool transferRows(int64_t offset, uint8_t* first, int stride, int rowBytes, int rows, Transfer transfer) {
    if (rows <= 0 || rowBytes <= 0) return true;
    // Unpadded rows are one contiguous block and go in one call; e.g. 100 rows of 640 bytes at
    // stride 640 make one 64000-byte transfer.
    if (stride == rowBytes) return transfer(offset, first, size_t(rowBytes) * size_t(rows));
    constexpr int Batch = 512; // well below IOV_MAX
    // Padded rows become one iovec each while the file side stays contiguous, so the offset moves
    // by n * rowBytes per batch; e.g. 1200 rows go as 512, 512 and 176.
    std::vector<iovec> iov(size_t(std::min(rows, Batch)));
    for (int done = 0; done < rows;) {
        int n = std::min(rows - done, Batch);
        for (int i = 0; i < n; ++i) iov[size_t(i)] = {first + int64_t(done + i) * stride, size_t(rowBytes)};
        if (!transfer(offset, iov.data(), n)) return false;
        offset += int64_t(n) * rowBytes;
        done += n;
    }
    return true;
}

// Completes a vectored transfer that the kernel cut short.
template <typename Call> bool vectored(iovec* iov, int count, int64_t offset, Call call) {
    // Advances the caller's iovec array in place: finished entries are skipped and a partial one
    // is trimmed; e.g. lengths 100 and 100 with 150 done leave one entry of 50 bytes starting 50
    // bytes in. A zero return fails.
    while (count > 0) {
        ssize_t done = call(iov, count, off_t(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        offset += done;
        while (count > 0 && size_t(done) >= iov->iov_len) {
            done -= ssize_t(iov->iov_len);
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<uint8_t*>(iov->iov_base) + done;
            iov->iov_len -= size_t(done);
        }
    }
    return true;
}
} // namespace

bool MovieFd::readRows(int64_t offset, CZRimage& image) const {
    // An image without a buffer succeeds only when it has no pixels.
    if (!image.data) return image.width == 0 || image.height == 0;
    struct Reader {
        const MovieFd* self;
        bool operator()(int64_t at, uint8_t* p, size_t n) const { return self->readAt(at, p, n); }
        bool operator()(int64_t at, iovec* iov, int count) const {
            bool ok = vectored(iov, count, at,
                               [this](iovec* v, int c, off_t o) { return ::preadv(self->fd_, v, c, o); });
            if (!ok) self->error_ = "the file ends early or cannot be read";
            return ok;
        }
    };
    return transferRows(offset, image.data, image.stride, image.rowBytes, image.height, Reader{this});
}

bool MovieFd::writeRows(int64_t offset, const CZRimage& image) {
    if (!image.data) return image.width == 0 || image.height == 0;
    struct Writer {
        MovieFd* self;
        bool operator()(int64_t at, uint8_t* p, size_t n) const { return self->writeAt(at, p, n); }
        bool operator()(int64_t at, iovec* iov, int count) const {
            bool ok = vectored(iov, count, at,
                               [this](iovec* v, int c, off_t o) { return ::pwritev(self->fd_, v, c, o); });
            if (!ok) self->fail("write failed");
            return ok;
        }
    };
    return transferRows(offset, image.data, image.stride, image.rowBytes, image.height, Writer{this});
}

bool MovieFd::truncate(int64_t size) {
    unmap(); // the pages beyond a shorter end would fault
    if (ftruncate(fd_, off_t(size)) == 0) return true;
    fail("cannot truncate");
    return false;
}

// fallocate with mode 0 over 0 to size makes the file at least size bytes long; a size of zero or
// less does nothing. The earlier size is read first so that a partial allocation can be cut back
// to it.
bool MovieFd::reserve(int64_t size) {
    if (size <= 0) return true;
    // Not posix_fallocate: where the file system cannot, it writes the zeros itself.
    const int64_t before = this->size();
    if (::fallocate(fd_, 0, 0, off_t(size)) == 0) return true;
    fail("cannot reserve disc space");
    // A disc that ran out part way may have given some blocks: give them back.
    if (before >= 0 && ::ftruncate(fd_, off_t(before)) != 0)
        logPrintf("MovieFd: cannot give back %s\n", path_.c_str());
    return false;
}

// The source is opened shared and the target created exclusive, so a file another writer holds
// cannot be copied; an empty source gives an empty target.
bool copyMovieFile(const std::string& from, const std::string& to, std::string& error) {
    MovieFd in, out;
    if (!in.openRead(from)) {
        error = from + ": " + in.errorText();
        return false;
    }
    if (!out.create(to)) {
        error = to + ": " + out.errorText();
        return false;
    }
    int64_t total = in.size();
    // The chunk is the file size plus one, capped near 8 MiB; e.g. a 3-byte file gets a 4-byte
    // chunk and is copied in one pass.
    std::vector<uint8_t> chunk(size_t(std::min<int64_t>(total, 8 << 20)) + 1);
    for (int64_t at = 0; at < total;) {
        size_t n = size_t(std::min<int64_t>(total - at, int64_t(chunk.size())));
        if (!in.readAt(at, chunk.data(), n)) {
            error = from + ": " + in.errorText();
            return false;
        }
        if (!out.writeAt(at, chunk.data(), n)) {
            error = to + ": " + out.errorText();
            out.close();
            std::remove(to.c_str());
            return false;
        }
        at += int64_t(n);
    }
    return true;
}

bool moveMovieFile(const std::string& from, const std::string& to, std::string& error) {
    // rename fails with EXDEV when the two names lie on different file systems; only then are the
    // copy and the removal used.
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) {
        error = from + ": " + std::strerror(errno);
        return false;
    }
    if (!copyMovieFile(from, to, error)) return false;
    std::remove(from.c_str());
    return true;
}
