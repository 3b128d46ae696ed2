#include "core/movie/FrameQueue.h"

#include "core/image/CZRimage.h"

#include <algorithm>
#include <cstring>

FrameQueue::FrameQueue(size_t frameBytes, int depth, Consumer consumer)
    : frameBytes_(frameBytes), consumer_(std::move(consumer)) {
    depth = std::max(depth, 1);
    buffers_.resize(size_t(depth));
    for (int i = depth - 1; i >= 0; --i) free_.push_back(i);
    worker_ = std::thread([this] { run(); });
}

FrameQueue::~FrameQueue() {
    finish();
}

int FrameQueue::depthFor(size_t frameBytes, size_t budget) {
    if (frameBytes == 0) return 2;
    return int(std::clamp<size_t>(budget / frameBytes, 2, 32));
}

FrameQueue::Push FrameQueue::push(const CZRimage& image, int slot, bool wait) {
    int buffer;
    {
        std::unique_lock lock(mutex_);
        if (wait) idle_.wait(lock, [this] { return failed_ || stopping_ || !free_.empty(); });
        if (failed_ || stopping_) return Push::Failed;
        if (free_.empty()) {
            ++dropped_;
            return Push::Dropped;
        }
        buffer = free_.back();
        free_.pop_back();
    }
    // Buffers are allocated on first use, outside the lock.
    std::vector<uint8_t>& b = buffers_[size_t(buffer)];
    b.resize(frameBytes_);
    const size_t rowBytes = size_t(image.rowBytes);
    if (image.data && rowBytes * size_t(image.height) == frameBytes_) {
        if (image.stride == image.rowBytes)
            std::memcpy(b.data(), image.data, frameBytes_);
        else
            for (int y = 0; y < image.height; ++y)
                std::memcpy(b.data() + y * rowBytes, image.row(y), rowBytes);
    }
    {
        std::lock_guard lock(mutex_);
        ready_.emplace_back(buffer, slot);
    }
    wake_.notify_one();
    return Push::Queued;
}

void FrameQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
        if (ready_.empty()) break; // stopping with nothing left
        auto [buffer, slot] = ready_.front();
        ready_.pop_front();
        bool skip = failed_;
        lock.unlock();
        std::string error;
        bool ok = skip || consumer_(buffers_[size_t(buffer)].data(), slot, error);
        lock.lock();
        free_.push_back(buffer);
        if (!ok && !failed_) {
            failed_ = true;
            failedSlot_ = slot;
            error_ = error;
        }
        idle_.notify_all(); // a buffer is free for a waiting push
    }
    idle_.notify_all();
}

bool FrameQueue::finish() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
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

int FrameQueue::failedSlot() const {
    std::lock_guard lock(mutex_);
    return failedSlot_;
}
