#pragma once
// A bounded queue of frames with one worker thread that writes or encodes them,
// so that a recording never makes the camera wait for the disc or the encoder.
// A frame that finds the queue full is dropped and counted; the first failure
// of the worker stops the queue and is kept for the recorder to report.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CZRimage;

class FrameQueue {
public:
    // The worker is given each frame's stored rows (no row padding) and the
    // slot it was recorded into; it returns false with a reason to stop.
    using Consumer = std::function<bool(const uint8_t* rows, int slot, std::string& error)>;

    // `frameBytes` per frame, up to `depth` frames waiting.
    FrameQueue(size_t frameBytes, int depth, Consumer consumer);
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    enum class Push { Queued, Dropped, Failed };
    // Copies the image's rows into a free buffer and returns at once; with
    // `wait` a full queue makes it wait for a buffer instead of dropping.
    Push push(const CZRimage& image, int slot, bool wait = false);
    // Waits until every queued frame is handled and stops the worker; false
    // when the worker failed.
    bool finish();

    bool failed() const;
    std::string error() const;
    int dropped() const;
    // The slot the worker failed on, or -1.
    int failedSlot() const;

    // A depth that keeps about `budget` bytes of frames waiting (2 to 32).
    static int depthFor(size_t frameBytes, size_t budget = size_t(64) << 20);

private:
    void run();

    size_t frameBytes_;
    Consumer consumer_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_; // a buffer came free
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<int> free_;
    std::deque<std::pair<int, int>> ready_; // buffer, slot
    bool stopping_ = false;
    bool failed_ = false;
    int failedSlot_ = -1;
    int dropped_ = 0;
    std::string error_;
    std::thread worker_;
};
