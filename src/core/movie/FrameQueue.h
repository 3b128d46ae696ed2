#pragma once
// A bounded pool of frame buffers with one worker thread that writes or encodes
// them, so that a recording never makes the camera wait for the disc or the
// encoder. The recorder copies each frame once, straight into a free buffer
// (acquire), and hands it over (submit). The buffer submitted last stays the
// movie's current picture until the next one is submitted; the worker only
// reads it. A frame that finds no free buffer is dropped and counted; the first
// failure of the worker stops the queue and is kept for the recorder to report.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class FrameQueue {
public:
    // The worker is given each frame's stored rows (no row padding) and the
    // number it was submitted with; it returns false with a reason to stop.
    using Consumer = std::function<bool(const uint8_t* rows, int number, std::string& error)>;

    // `depth` buffers of `frameBytes` each (at least 2).
    FrameQueue(size_t frameBytes, int depth, Consumer consumer);
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    static constexpr int Dropped = -1;
    static constexpr int Failed = -2;
    // A free buffer's index, or Dropped when none is free (with `wait`: waits
    // for one instead), or Failed after a failure.
    int acquire(bool wait);
    uint8_t* buffer(int index) { return pool_.get() + size_t(index) * frameBytes_; }
    const uint8_t* poolEnd() const { return pool_.get() + frameBytes_ * size_t(depth_); }
    // Queues the filled buffer for the worker.
    void submit(int index, int number);
    // Waits until every submitted frame is handled and stops the worker; false
    // when the worker failed.
    bool finish();

    bool failed() const;
    std::string error() const;
    int dropped() const;
    // The number the worker failed on, or -1.
    int failedNumber() const;

    // A depth that keeps about `budget` bytes of frames (2 to 32 buffers).
    static int depthFor(size_t frameBytes, size_t budget = size_t(64) << 20);

private:
    void run();

    struct PoolDeleter {
        size_t bytes;
        void operator()(uint8_t* p) const;
    };
    size_t frameBytes_;
    int depth_;
    Consumer consumer_;
    std::unique_ptr<uint8_t, PoolDeleter> pool_; // resident from the start
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable freed_;
    std::deque<int> free_;
    std::deque<std::pair<int, int>> ready_; // buffer, number
    int shown_ = -1;                        // the buffer submitted last
    bool shownWritten_ = false;             // ... and already handled by the worker
    bool stopping_ = false;
    bool failed_ = false;
    int failedNumber_ = -1;
    int dropped_ = 0;
    std::string error_;
    std::thread worker_;
};
