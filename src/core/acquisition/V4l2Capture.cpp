/*
 * Finds the system's capture cameras and streams frames from one of them into a caller's 32-bit
 * buffer. The constructor scans a folder for "video" nodes, keeps those that capture and stream,
 * and sorts them by node number. initCapture opens one node through libv4l2, sets an RGB24 mode
 * with chooseMode, maps and queues the driver's buffers, starts streaming and then starts run() on
 * its own thread. run dequeues every frame: it converts the frame when doCapture has set
 * requested_, otherwise it counts a missed frame, and it always requeues the buffer. requested_,
 * done_, missed_, lastActivity_, failure_ and notify_ are shared under mutex_, with changed_
 * waking waiters; closeDevice must join the thread before it unmaps anything.
 */
#include "core/acquisition/V4l2Capture.h"

#include "core/shell/Log.h"

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Retries when a signal interrupts the call (EINTR), so callers see only real failures, with errno
// still set.
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = v4l2_ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

struct ControlIds {
    uint32_t value;
    uint32_t autoId; // 0 when the property has no automatic mode
};

// An unknown property gets id 0, which queryControl rejects, so every property call on it fails or
// returns 0.
ControlIds controlFor(int property) {
    switch (property) {
    case CaptureProperty::Brightness:
        return {V4L2_CID_BRIGHTNESS, 0};
    case CaptureProperty::Contrast:
        return {V4L2_CID_CONTRAST, 0};
    case CaptureProperty::Hue:
        return {V4L2_CID_HUE, V4L2_CID_HUE_AUTO};
    case CaptureProperty::Saturation:
        return {V4L2_CID_SATURATION, 0};
    case CaptureProperty::Sharpness:
        return {V4L2_CID_SHARPNESS, 0};
    case CaptureProperty::WhiteBalance:
        return {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE};
    case CaptureProperty::Exposure:
        return {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO};
    default:
        return {0, 0};
    }
}

// Zeroes q first so the driver sees only the id. Requiring maximum > minimum also keeps the
// divisions by the range in the property methods from dividing by zero.
bool queryControl(int fd, uint32_t id, v4l2_queryctrl& q) {
    if (fd < 0 || id == 0) return false;
    std::memset(&q, 0, sizeof q);
    q.id = id;
    return xioctl(fd, VIDIOC_QUERYCTRL, &q) == 0 && !(q.flags & V4L2_CTRL_FLAG_DISABLED) &&
           q.maximum > q.minimum;
}

bool getControl(int fd, uint32_t id, int& value) {
    v4l2_control c{id, 0};
    if (xioctl(fd, VIDIOC_G_CTRL, &c) != 0) return false;
    value = c.value;
    return true;
}

bool setControl(int fd, uint32_t id, int value) {
    v4l2_control c{id, value};
    return xioctl(fd, VIDIOC_S_CTRL, &c) == 0;
}

// Reads the number after "video": "video2" gives 2 and "video10" gives 10, so video2 sorts first,
// unlike plain string order. A tail with no leading digits sorts last through INT_MAX.
int nodeNumber(const std::string& name) {
    try {
        return std::stoi(name.substr(5));
    } catch (...) {
        return INT_MAX;
    }
}
} // namespace

V4l2Capture::V4l2Capture(std::string folder) {
    std::error_code ec;
    std::vector<std::string> names;
    // The error_code form turns a missing or unreadable folder into an empty device list instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The size test drops a node named just "video", which has no number.
        if (name.rfind("video", 0) == 0 && name.size() > 5) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Equal node numbers, such as two unparsable names, fall back to string order so the
        // ordering stays strict.
        return nodeNumber(a) != nodeNumber(b) ? nodeNumber(a) < nodeNumber(b) : a < b;
    });
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // Only the capabilities are read here, with plain open and ioctl; the node is closed again
        // at once.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        v4l2_capability cap{};
        if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            // When DEVICE_CAPS is set, device_caps describes this node alone, while capabilities
            // covers the whole device; this is what lets a UVC camera's metadata node fail the
            // test below.
            const uint32_t caps =
                (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
                const char* card = reinterpret_cast<const char*>(cap.card);
                // card is a fixed array that need not end in a NUL, hence strnlen bounded by its
                // size.
                nodes_.push_back({path, std::string(card, strnlen(card, sizeof cap.card))});
            }
        }
        ::close(fd);
    }
}

V4l2Capture::~V4l2Capture() {
    closeDevice();
}

std::string V4l2Capture::captureDeviceName(int device) {
    if (device < 0 || device >= int(nodes_.size())) return "";
    return nodes_[size_t(device)].name.substr(0, MaxNameBytes);
}

const std::string& V4l2Capture::nodePath(int device) const {
    // An out-of-range device gets a reference to a static empty string, so callers can log it
    // without a check.
    static const std::string none;
    return device >= 0 && device < int(nodes_.size()) ? nodes_[size_t(device)].path : none;
}

bool V4l2Capture::chooseMode(int width, int height) {
    // The sizes the camera offers in RGB24 (libv4l2 lists its converted formats too).
    std::vector<std::pair<int, int>> sizes;
    v4l2_frmsizeenum e{};
    e.pixel_format = V4L2_PIX_FMT_RGB24;
    // The index cap of 256 bounds the loop if a driver keeps answering.
    for (e.index = 0; xioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &e) == 0 && e.index < 256; ++e.index) {
        if (e.type == V4L2_FRMSIZE_TYPE_DISCRETE)
            sizes.emplace_back(int(e.discrete.width), int(e.discrete.height));
        else {
            // A range: the requested size, as near as the range allows.
            const int w = std::clamp(width, int(e.stepwise.min_width), int(e.stepwise.max_width));
            // One stepwise or continuous entry describes the whole range, hence the break.
            // Example: width 1000 with a range of 160..640 gives 640x480.
            sizes.emplace_back(w, w * 3 / 4);
            break;
        }
    }
    // With no sizes listed, the requested size goes straight to the driver.
    int bestW = width, bestH = height;
    if (!sizes.empty()) {
        // Scores compare as pairs, so any 4:3 mode beats any other shape before area counts.
        // Example: 800x600 requested, 640x480 differs by 172800 and 1024x768 by 306432, so 640x480
        // wins. Ties keep the first listed.
        auto score = [&](const std::pair<int, int>& s) {
            const bool fourThree = int64_t(s.first) * 3 == int64_t(s.second) * 4;
            return std::make_pair(fourThree ? 0 : 1,
                                  std::llabs(int64_t(s.first) * s.second - int64_t(width) * height));
        };
        auto best = std::min_element(sizes.begin(), sizes.end(),
                                     [&](const auto& a, const auto& b) { return score(a) < score(b); });
        bestW = best->first;
        bestH = best->second;
    }
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = uint32_t(bestW);
    f.fmt.pix.height = uint32_t(bestH);
    f.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    f.fmt.pix.field = V4L2_FIELD_ANY;
    // S_FMT may change the size; the driver's returned width and height are what the later code
    // uses.
    if (xioctl(fd_, VIDIOC_S_FMT, &f) != 0 || f.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24) {
        logPrintf("V4l2Capture: %s gives no RGB24 frames\n", nodePath(openDevice_).c_str());
        return false;
    }
    modeWidth_ = int(f.fmt.pix.width);
    modeHeight_ = int(f.fmt.pix.height);
    // bytesperline may be 0 or include padding; at least width * 3 keeps the row offsets in
    // convert right.
    modeStride_ = std::max(int(f.fmt.pix.bytesperline), modeWidth_ * 3);
    logPrintf("V4l2Capture: %s mode %ix%i\n", nodePath(openDevice_).c_str(), modeWidth_, modeHeight_);
    return modeWidth_ > 0 && modeHeight_ > 0;
}

// A null buffer or an empty size is refused before anything opens. closeDevice comes first, so
// only one device is ever open.
bool V4l2Capture::initCapture(int device, const CaptureParams& params) {
    if (device < 0 || device >= int(nodes_.size()) || !params.buffer || params.width < 1 || params.height < 1)
        return false;
    closeDevice();
    fd_ = v4l2_open(nodes_[size_t(device)].path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        logPrintf("V4l2Capture: cannot open %s: %s\n", nodes_[size_t(device)].path.c_str(),
                  std::strerror(errno));
        return false;
    }
    // chooseMode needs fd_ and openDevice_ set, for its ioctls and its log lines.
    openDevice_ = device;
    params_ = params;
    // The target is blackened because convert writes only the centred picture, leaving any padding
    // as it is.
    std::fill(params.buffer, params.buffer + size_t(params.width) * size_t(params.height), 0u);
    if (!chooseMode(params.width, params.height)) {
        closeDevice();
        return false;
    }
    v4l2_requestbuffers req{};
    // The driver may grant a different count; the loop and the check below use the granted count.
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count < 1) {
        logPrintf("V4l2Capture: no capture buffers: %s\n", std::strerror(errno));
        closeDevice();
        return false;
    }
    // Any step failing stops the loop; the count check below then catches it, and closeDevice
    // unmaps whatever was mapped.
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (xioctl(fd_, VIDIOC_QUERYBUF, &b) != 0) break;
        void* start = v4l2_mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, b.m.offset);
        if (start == MAP_FAILED) break;
        buffers_.push_back({start, b.length});
        if (xioctl(fd_, VIDIOC_QBUF, &b) != 0) break;
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (buffers_.size() != req.count || xioctl(fd_, VIDIOC_STREAMON, &type) != 0) {
        logPrintf("V4l2Capture: cannot start streaming: %s\n", std::strerror(errno));
        closeDevice();
        return false;
    }
    {
        // The shared state is reset before the thread starts, so a stale done_ or failure cannot
        // leak into this session.
        std::lock_guard lock(mutex_);
        requested_ = done_ = false;
        missed_ = 0;
        lastActivity_ = std::chrono::steady_clock::now();
        failure_.clear();
    }
    // closeDevice leaves stopping_ true; it must be cleared before run starts or the thread exits
    // at once.
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void V4l2Capture::closeDevice() {
    // Setting stopping_ and notifying wakes run and any waitCaptureDone caller. Joining before
    // STREAMOFF and munmap keeps run from touching unmapped buffers. This is harmless when nothing
    // is open.
    stopping_ = true;
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(fd_, VIDIOC_STREAMOFF, &type);
        for (const Mapped& m : buffers_) v4l2_munmap(m.start, m.length);
        buffers_.clear();
        v4l2_close(fd_);
    }
    fd_ = -1;
    openDevice_ = -1;
    std::lock_guard lock(mutex_);
    requested_ = done_ = false;
}

void V4l2Capture::deinitCapture(int device) {
    if (open(device)) closeDevice();
}

void V4l2Capture::doCapture(int device) {
    if (!open(device)) return;
    {
        std::lock_guard lock(mutex_);
        // Only a fresh request restarts the stall clock, so repeated requests for the same frame
        // cannot hide a stall.
        if (!requested_) lastActivity_ = std::chrono::steady_clock::now(); // the wait starts now
        requested_ = true;
        done_ = false;
    }
    changed_.notify_all();
}

bool V4l2Capture::grabStalled(int device, std::string& message) {
    std::lock_guard lock(mutex_);
    if (!open(device)) return false;
    const std::string name = "\"" + nodes_[size_t(device)].name + "\" (" + nodes_[size_t(device)].path + ")";
    // A recorded failure wins. Otherwise a stall counts only while a request is pending and
    // StallSeconds have passed since it, or since the last frame dequeued, wanted or not.
    if (!failure_.empty()) {
        message = "The camera " + name + " stopped: " + failure_ + ".";
        return true;
    }
    const auto waited = std::chrono::steady_clock::now() - lastActivity_;
    if (!requested_ || waited < std::chrono::seconds(StallSeconds)) return false;
    message = "The camera " + name + " has sent no picture for " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) + " seconds.";
    return true;
}

bool V4l2Capture::isCaptureDone(int device) {
    std::lock_guard lock(mutex_);
    return open(device) && done_;
}

bool V4l2Capture::waitCaptureDone(int device, int milliseconds) {
    std::unique_lock lock(mutex_);
    // Returns true only when done_ is set. A timeout returns false, and so does a close during the
    // wait, which wakes through stopping_.
    return open(device) && changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] {
        return done_ || stopping_.load();
    }) && done_;
}

void V4l2Capture::setFrameReady(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

// Example: a 640x480 mode into an 800x600 target gives w=640, dx=80, dy=60 (padded); a 1280x960
// mode gives w=800, sx=240, sy=180 (a centre crop). Each RGB24 triple becomes the word 0x00RRGGBB.
void V4l2Capture::convert(const uint8_t* rgb, size_t bytes) {
    const int W = params_.width, H = params_.height;
    const int w = std::min(modeWidth_, W), h = std::min(modeHeight_, H);
    const int sx = (modeWidth_ - w) / 2, sy = (modeHeight_ - h) / 2; // crop
    const int dx = (W - w) / 2, dy = (H - h) / 2;                    // pad
    for (int y = 0; y < h; ++y) {
        const size_t offset = size_t(sy + y) * size_t(modeStride_) + size_t(sx) * 3;
        if (offset + size_t(w) * 3 > bytes) break; // a short frame keeps the rest of the last one
        const uint8_t* __restrict in = rgb + offset;
        uint32_t* __restrict out = params_.buffer + size_t(dy + y) * size_t(W) + size_t(dx);
        for (int x = 0; x < w; ++x)
            out[x] = uint32_t(in[3 * x + 2]) | uint32_t(in[3 * x + 1]) << 8 | uint32_t(in[3 * x]) << 16;
    }
}

void V4l2Capture::run() {
    while (!stopping_) {
        pollfd p{fd_, POLLIN, 0};
        // The 100 ms timeout makes the loop see stopping_ at least that often.
        if (::poll(&p, 1, 100) <= 0) continue;
        // An error revents makes poll return at once, so the sleep keeps this from spinning. Only
        // the first failure is kept and logged.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // An unplugged camera: nothing more will come.
            std::lock_guard lock(mutex_);
            if (failure_.empty()) {
                failure_ = "the device reports an error";
                logPrintf("V4l2Capture: %s\n", failure_.c_str());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_DQBUF, &b) != 0) {
            // EAGAIN is the normal answer on this non-blocking descriptor when no frame is ready.
            // Only ENODEV and EIO are recorded, and grabStalled reports them.
            if (errno != EAGAIN) {
                logPrintf("V4l2Capture: dequeue failed: %s\n", std::strerror(errno));
                if (errno == ENODEV || errno == EIO) {
                    std::lock_guard lock(mutex_);
                    failure_ = std::strerror(errno);
                }
            }
            continue;
        }
        bool wanted;
        {
            std::lock_guard lock(mutex_);
            // Any dequeued frame counts as activity for the stall check, even one that is then
            // missed.
            lastActivity_ = std::chrono::steady_clock::now();
            wanted = requested_;
            if (!wanted) ++missed_;
        }
        // A flagged or out-of-range buffer is not converted and leaves the request pending. The
        // conversion itself runs outside the lock.
        if (wanted && b.index < buffers_.size() && !(b.flags & V4L2_BUF_FLAG_ERROR)) {
            convert(static_cast<const uint8_t*>(buffers_[b.index].start),
                    std::min<size_t>(b.bytesused, buffers_[b.index].length));
            std::function<void()> notify;
            {
                std::lock_guard lock(mutex_);
                requested_ = false;
                done_ = true;
                // The callback is copied under the lock and called outside it, so it can call back
                // into this object without deadlocking.
                notify = notify_;
            }
            if (notify) notify();
            changed_.notify_all();
        }
        // Every dequeued buffer goes back to the driver, so the driver does not run out of
        // buffers.
        xioctl(fd_, VIDIOC_QBUF, &b);
    }
}

bool V4l2Capture::hasCaptureProperty(int device, int property) {
    v4l2_queryctrl q;
    return open(device) && queryControl(fd_, controlFor(property).value, q);
}

float V4l2Capture::getCapturePropertyValue(int device, int property) {
    v4l2_queryctrl q;
    int value = 0;
    if (!open(device) || !queryControl(fd_, controlFor(property).value, q) ||
        !getControl(fd_, controlFor(property).value, value))
        return 0.0f;
    // Maps the raw value onto 0..1 by the control's range: 128 in 0..255 gives about 0.502.
    return std::clamp(float(double(value - q.minimum) / double(q.maximum - q.minimum)), 0.0f, 1.0f);
}

int V4l2Capture::getCapturePropertyAuto(int device, int property) {
    const ControlIds ids = controlFor(property);
    v4l2_queryctrl q;
    int value = 0;
    if (!open(device) || !queryControl(fd_, ids.autoId, q) || !getControl(fd_, ids.autoId, value)) return 0;
    // Exposure's auto control is a menu in which manual is one entry; any other entry counts as
    // automatic.
    if (ids.autoId == V4L2_CID_EXPOSURE_AUTO) return value != V4L2_EXPOSURE_MANUAL;
    return value != 0;
}

bool V4l2Capture::setCaptureProperty(int device, int property, float value, int autoFlag) {
    const ControlIds ids = controlFor(property);
    v4l2_queryctrl q;
    if (!open(device) || !std::isfinite(value)) return false;
    // The automatic mode first: many cameras refuse a manual value while it is on.
    v4l2_queryctrl qa;
    if (queryControl(fd_, ids.autoId, qa)) {
        if (ids.autoId == V4L2_CID_EXPOSURE_AUTO) {
            // Automatic exposure tries aperture priority first and falls back to full auto if the
            // camera refuses it.
            if (!autoFlag)
                setControl(fd_, ids.autoId, V4L2_EXPOSURE_MANUAL);
            else if (!setControl(fd_, ids.autoId, V4L2_EXPOSURE_APERTURE_PRIORITY))
                setControl(fd_, ids.autoId, V4L2_EXPOSURE_AUTO);
        } else {
            setControl(fd_, ids.autoId, autoFlag ? 1 : 0);
        }
    }
    if (!queryControl(fd_, ids.value, q)) return false;
    // Switching automatic on for a property that has an automatic mode writes no manual value.
    if (autoFlag && ids.autoId) return true;
    const double v = std::clamp(double(value), 0.0, 1.0);
    const int step = std::max(q.step, 1);
    // Rounds to whole steps from the minimum. Example: range 50..10000, step 10, value 0.5: 0.5 *
    // 9950 / 10 = 497.5 rounds to 498, so raw = 5030. The clamp catches rounding past the maximum.
    int raw = q.minimum + int(std::lround(v * (q.maximum - q.minimum) / step)) * step;
    return setControl(fd_, ids.value, std::clamp(raw, q.minimum, q.maximum));
}

int V4l2Capture::missedFrames(int device) const {
    std::lock_guard lock(mutex_);
    // Any device other than the open one reports 0.
    return device == openDevice_ ? missed_ : 0;
}
