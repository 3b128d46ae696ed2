#include "core/movie/FrameQueue.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <utility>

namespace {
// The buffers of the last recording, kept for the next: a fresh mapping makes
// the first frames of every recording slow (each new page faults again, in the
// guest and on a virtual machine's host), and recordings follow one another.
struct IdlePool {
    std::mutex mutex;
    uint8_t* pool = nullptr;
    size_t bytes = 0;
};
IdlePool& idlePool() {
    static IdlePool idle;
    return idle;
}

// A pool of at least `bytes` from the idle one, or null.
uint8_t* takeIdlePool(size_t bytes, size_t& mapped) {
    IdlePool& idle = idlePool();
    std::lock_guard lock(idle.mutex);
    if (!idle.pool || idle.bytes < bytes) return nullptr;
    mapped = std::exchange(idle.bytes, 0);
    return std::exchange(idle.pool, nullptr);
}
} // namespace

void FrameQueue::PoolDeleter::operator()(uint8_t* p) const {
    IdlePool& idle = idlePool();
    std::lock_guard lock(idle.mutex);
    // Keep the larger of the two; a recording at the usual size then never maps again.
    if (idle.bytes >= bytes) {
        munmap(p, bytes);
        return;
    }
    if (idle.pool) munmap(idle.pool, idle.bytes);
    idle.pool = p;
    idle.bytes = bytes;
}

FrameQueue::FrameQueue(size_t frameBytes, int depth, Consumer consumer)
    : frameBytes_(frameBytes), depth_(std::max(depth, 2)), consumer_(std::move(consumer)),
      pool_(nullptr, PoolDeleter{0}) {
    const size_t bytes = std::max<size_t>(frameBytes * size_t(depth_), 1);
    size_t mapped = 0;
    if (uint8_t* kept = takeIdlePool(bytes, mapped)) {
        pool_ = std::unique_ptr<uint8_t, PoolDeleter>(kept, PoolDeleter{mapped});
    } else {
        // Every buffer is resident from the start: a page fault on first use
        // would make the camera wait.
        void* pool =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (pool == MAP_FAILED) {
            failed_ = true;
            error_ = "no memory for the recording buffers";
            depth_ = 0;
            return;
        }
        pool_ = std::unique_ptr<uint8_t, PoolDeleter>(static_cast<uint8_t*>(pool), PoolDeleter{bytes});
        // A buffer's first write is slow (a fault per page, even when
        // populated): every buffer is written once now, before the camera
        // feeds the movie.
        std::memset(pool_.get(), 0, bytes);
    }
    for (int i = 0; i < depth_; ++i) free_.push_back(i);
    worker_ = std::thread([this] { run(); });
}

FrameQueue::~FrameQueue() {
    finish();
}

int FrameQueue::depthFor(size_t frameBytes, size_t budget) {
    if (frameBytes == 0) return 2;
    return int(std::clamp<size_t>(budget / frameBytes, 2, 32));
}

int FrameQueue::acquire(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) freed_.wait(lock, [this] { return failed_ || stopping_ || !free_.empty(); });
    if (failed_ || stopping_) return Failed;
    if (free_.empty()) {
        ++dropped_;
        return Dropped;
    }
    // The buffer freed last is still in the processor's cache.
    int index = free_.back();
    free_.pop_back();
    return index;
}

void FrameQueue::submit(int index, int number) {
    {
        std::lock_guard lock(mutex_);
        ready_.emplace_back(index, number);
        // The picture shown before is free once the worker is done with it.
        if (shown_ >= 0 && shownWritten_) free_.push_back(shown_);
        shown_ = index;
        shownWritten_ = false;
    }
    wake_.notify_one();
}

void FrameQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
        if (ready_.empty()) break; // stopping with nothing left
        auto [index, number] = ready_.front();
        ready_.pop_front();
        const bool skip = failed_;
        lock.unlock();
        std::string error;
        const bool ok = skip || consumer_(buffer(index), number, error);
        lock.lock();
        if (index == shown_)
            shownWritten_ = true;
        else
            free_.push_back(index);
        if (!ok && !failed_) {
            failed_ = true;
            failedNumber_ = number;
            error_ = error;
        }
        freed_.notify_all();
    }
}

bool FrameQueue::finish() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    freed_.notify_all();
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(mutex_);
    return !failed_;
}

bool FrameQueue::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::string FrameQueue::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

int FrameQueue::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

int FrameQueue::failedNumber() const {
    std::lock_guard lock(mutex_);
    return failedNumber_;
}
