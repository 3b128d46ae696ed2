/*
 * A capture device that invents its frames. initCapture builds a still scene once per size: a
 * SynthVideo image with a margin, a blurred copy, and cell positions along the loops' centre
 * lines. initCapture also starts a worker thread. The worker serves requests from doCapture: it
 * renders into the caller's buffer, sets done_, and calls the frame-ready callback. A paced worker
 * keeps its own clock and counts frames nobody requested as missed; an unpaced one renders as soon
 * as asked. mutex_ guards the flags, the callback and the property values shared with the worker.
 */
#include "core/acquisition/SyntheticCapture.h"

#include "core/synth/SynthVideo.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
// The shake reaches at most 5 pixels across and 4 down, so shifted reads stay inside the world.
constexpr int Margin = 8; // the largest shake, pixels
constexpr double Pi = 3.14159265358979323846;

// 5 x 7 glyphs of the mark, one row per byte, the leftmost pixel in bit 4.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph Glyphs[] = {
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
};

// Each character advances 6 * scale pixels: 5 for the glyph and 1 for the gap. A character without
// a glyph leaves a blank, and pixels outside the target are dropped.
void stampText(uint32_t* target, int width, int height, int left, int top, int scale, const char* text,
               uint32_t colour) {
    for (int i = 0; text[i]; ++i) {
        const Glyph* glyph = nullptr;
        for (const Glyph& g : Glyphs)
            if (g.c == text[i]) glyph = &g;
        if (!glyph) continue;
        const int x0 = left + i * 6 * scale;
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx) {
                if (!(glyph->rows[gy] & (0x10 >> gx))) continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx) {
                        const int x = x0 + gx * scale + sx, y = top + gy * scale + sy;
                        if (x >= 0 && x < width && y >= 0 && y < height)
                            target[size_t(y) * width + x] = colour;
                    }
            }
    }
}

// A box blur of radius r along rows and then columns.
void boxBlur(std::vector<uint8_t>& plane, int width, int height, int r) {
    // Edge pixels repeat past the borders and sums are truncated. With r = 3 each output is a mean
    // of 7. Calling it twice in a row gives a tent-shaped kernel.
    std::vector<uint8_t> out(plane.size());
    const int n = 2 * r + 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = plane.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = -r; k <= r; ++k) sum += in[std::clamp(x + k, 0, width - 1)];
            out[size_t(y) * width + x] = uint8_t(sum / n);
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = -r; k <= r; ++k) sum += out[size_t(std::clamp(y + k, 0, height - 1)) * width + x];
            plane[size_t(y) * width + x] = uint8_t(sum / n);
        }
}
} // namespace

// An fps outside (0, 1000] becomes 30. Every property starts at the middle of its 0..1 range.
SyntheticCapture::SyntheticCapture(double fps, bool paced, uint64_t seed)
    : fps_(fps > 0 && fps <= 1000 ? fps : 30.0), paced_(paced), seed_(seed) {
    std::fill(std::begin(values_), std::end(values_), 0.5f);
}

// Joins the worker before the members it reads go away.
SyntheticCapture::~SyntheticCapture() {
    deinitCapture(0);
}

std::string SyntheticCapture::captureDeviceName(int device) {
    return valid(device) ? SyntheticDeviceName : "";
}

// Rebuilds only when the size changes. The world is the frame plus Margin on every side.
void SyntheticCapture::buildScene(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    worldWidth_ = width + 2 * Margin;
    const int worldHeight = height + 2 * Margin;
    SynthVideoParams p;
    p.seed = seed_;
    p.frames = 1;
    p.width = worldWidth_;
    p.height = worldHeight;
    p.flow = 0;
    p.stopped = 1;
    p.noise = 2;
    SynthVideo video;
    CZRimage world;
    // Flat grey beforehand, so a failed render leaves a featureless scene with no loops or cells.
    sharp_.assign(size_t(worldWidth_) * worldHeight, 128);
    loopX_.clear();
    loopY_.clear();
    loopLength_.clear();
    loopSpeed_.clear();
    cells_.clear();
    if (video.start(p) && video.renderFrame(0, world)) {
        for (int y = 0; y < worldHeight; ++y)
            std::copy(world.row(y), world.row(y) + worldWidth_, sharp_.begin() + ptrdiff_t(y) * worldWidth_);
        // Centre lines resampled to one point per pixel of arc length.
        for (const SynthLoopTruth& loop : video.loops()) {
            const auto& line = loop.centreLine;
            if (line.size() < 2) continue;
            std::vector<double> xs{line[0].first}, ys{line[0].second};
            double carried = 0;
            for (size_t i = 1; i < line.size(); ++i) {
                const double dx = line[i].first - line[i - 1].first, dy = line[i].second - line[i - 1].second;
                const double step = std::hypot(dx, dy);
                double s = 1 - carried;
                for (; s <= step; s += 1) {
                    xs.push_back(line[i - 1].first + dx * s / step);
                    ys.push_back(line[i - 1].second + dy * s / step);
                }
                // carried is the distance already walked past the last point, in [0, 1). Points
                // therefore stay one pixel apart across segment joins. For example, a 2.5-pixel
                // segment emits points at 1 and 2 and carries 0.5, so the next segment starts at
                // 0.5. A zero-length segment emits nothing.
                carried = step - (s - 1);
            }
            const size_t l = loopX_.size();
            loopLength_.push_back(double(xs.size()));
            // Cells flow at 1 to 3 pixels a frame, in both directions.
            loopSpeed_.push_back((1.0 + double(l % 5) * 0.5) * (l % 2 ? -1 : 1));
            // Cells start at index % 7 and repeat every 11 pixels of arc along the loop.
            for (double s = double(l % 7); s < double(xs.size()); s += 11) cells_.push_back({l, s});
            loopX_.push_back(std::move(xs));
            loopY_.push_back(std::move(ys));
        }
    }
    blurred_ = sharp_;
    boxBlur(blurred_, worldWidth_, worldHeight, 3);
    boxBlur(blurred_, worldWidth_, worldHeight, 3);
    // One byte per output pixel: the blended grey before cells and colour.
    mixed_.assign(size_t(width) * height, 0);
}

// Frame index over fps gives the time. At index 0 the shake is dx = round(1.5 sin 1) = 1 and dy =
// round(2.5 sin 2) = 2, and the focus weight a is 0, so the frame is fully sharp. a reaches 256,
// fully blurred, at 12 s.
void SyntheticCapture::render(int index, uint32_t* target) {
    if (!target || width_ < 1) return;
    const double t = index / fps_;
    const int dx = int(std::lround(3.5 * std::sin(2 * Pi * t / 2.9) + 1.5 * std::sin(2 * Pi * t / 1.1 + 1)));
    const int dy = int(std::lround(2.5 * std::sin(2 * Pi * t / 3.7 + 2) + 1.0 * std::sin(2 * Pi * t / 1.3)));
    // The focus drifts out and back within 24 seconds.
    const uint32_t a = uint32_t(std::lround(128 - 128 * std::cos(2 * Pi * t / 24)));
    const int w = width_, h = height_;
    for (int y = 0; y < h; ++y) {
        // The window is offset by the margin plus the shake, so the whole scene moves together.
        const size_t src = size_t(y + Margin + dy) * size_t(worldWidth_) + size_t(Margin + dx);
        const uint8_t* __restrict s = sharp_.data() + src;
        const uint8_t* __restrict b = blurred_.data() + src;
        uint8_t* __restrict m = mixed_.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) m[x] = uint8_t((s[x] * (256 - a) + b[x] * a) >> 8);
    }
    // Cells darken a cone that widens and fades as the focus goes.
    const double radius = 3.0 + 3.0 * a / 256.0;
    // Depth falls as the cone widens. Sharp, with radius 3, the centre is darkened by half. Fully
    // blurred, with radius 6, it is darkened by an eighth, and the effect fades to nothing at the
    // rim.
    const double depth = 0.5 * 9.0 / (radius * radius);
    const int reach = int(std::ceil(radius));
    for (const Cell& cell : cells_) {
        const double length = loopLength_[cell.loop];
        // The phase advances by speed times index and is wrapped into [0, length). The fmod result
        // of a negative speed gets length added.
        double s = std::fmod(cell.phase + loopSpeed_[cell.loop] * index, length);
        if (s < 0) s += length;
        const size_t k = std::min(size_t(s), loopX_[cell.loop].size() - 1);
        // Subtracting the same margin and shake keeps each cell on its loop as the scene shakes.
        const double cx = loopX_[cell.loop][k] - Margin - dx;
        const double cy = loopY_[cell.loop][k] - Margin - dy;
        const int ix = int(std::lround(cx)), iy = int(std::lround(cy));
        for (int y = std::max(0, iy - reach); y <= std::min(h - 1, iy + reach); ++y)
            for (int x = std::max(0, ix - reach); x <= std::min(w - 1, ix + reach); ++x) {
                const double d = std::hypot(x - cx, y - cy);
                if (d >= radius) continue;
                uint8_t& p = mixed_[size_t(y) * w + x];
                p = uint8_t(p * (1.0 - depth * (1.0 - d / radius)));
            }
    }
    // Exposure scales the light; the skin is reddish.
    float exposure;
    {
        std::lock_guard lock(mutex_);
        // Read under the lock because setCaptureProperty may write it from another thread. The
        // gain spans 0.3 to 1.9.
        exposure = std::clamp(values_[CaptureProperty::Exposure], 0.0f, 1.0f);
    }
    const double gain = 0.3 + 1.6 * exposure;
    uint32_t lut[256];
    for (int v = 0; v < 256; ++v) {
        const double lit = std::min(255.0, v * gain);
        // The full value goes to bits 16 to 23 and smaller shares to the two lower bytes. The
        // table is built once per frame, not per pixel.
        lut[v] = uint32_t(lit * 0.68) | uint32_t(lit * 0.8) << 8 | uint32_t(lit) << 16;
    }
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) target[i] = lut[mixed_[i]];
    // Bottom left, clear of the marks the live view draws at the top.
    stampText(target, w, h, 12, h - 36, 4, "SYNTHETIC", 0x202020);
    // The dark copy sits 2 pixels right and down of the bright one and is drawn first, so it shows
    // as a shadow.
    stampText(target, w, h, 10, h - 38, 4, "SYNTHETIC", 0xFFFF00);
}

// Rejects an invalid device, a null buffer, and sizes outside 1..4096.
bool SyntheticCapture::initCapture(int device, const CaptureParams& params) {
    if (!valid(device) || !params.buffer || params.width < 1 || params.height < 1 || params.width > 4096 ||
        params.height > 4096)
        return false;
    // Joins any running worker first, so buildScene's members are never shared with a worker while
    // they change.
    deinitCapture(device);
    buildScene(params.width, params.height);
    std::lock_guard lock(mutex_);
    params_ = params;
    open_ = true;
    stopping_ = requested_ = done_ = false;
    missed_ = 0;
    thread_ = std::thread([this] { run(); });
    return true;
}

// stopping_ is set under the lock and the notify happens outside it. The worker wakes from either
// of its waits, returns, and is joined before the flags are cleared.
void SyntheticCapture::deinitCapture(int device) {
    if (!valid(device)) return;
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    open_ = false;
    requested_ = done_ = false;
}

// done_ is cleared with each request, so isCaptureDone reports only the frame asked for now.
void SyntheticCapture::doCapture(int device) {
    if (!valid(device)) return;
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        requested_ = true;
        done_ = false;
    }
    changed_.notify_all();
}

bool SyntheticCapture::isCaptureDone(int device) {
    std::lock_guard lock(mutex_);
    return valid(device) && done_;
}

bool SyntheticCapture::waitCaptureDone(int device, int milliseconds) {
    std::unique_lock lock(mutex_);
    // Also wakes when the device closes or is stopping, but reports true only for a finished
    // frame.
    return valid(device) && changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] {
        return done_ || !open_ || stopping_;
    }) && done_;
}

void SyntheticCapture::setFrameReady(std::function<void()> notify) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

// The worker loop. It holds mutex_ except while rendering and while calling the callback.
void SyntheticCapture::run() {
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_));
    auto tick = Clock::now();
    std::unique_lock lock(mutex_);
    for (int index = 0;; ++index) {
        if (paced_) {
            tick += period;
            // Waits for the next tick, not for a request: a paced camera keeps time whether or not
            // frames are wanted.
            changed_.wait_until(lock, tick, [this] { return stopping_; });
            if (stopping_) return;
            // A camera runs on: frames nobody asked for are gone.
            if (!requested_) {
                ++missed_;
                continue;
            }
        } else {
            changed_.wait(lock, [this] { return stopping_ || requested_; });
            if (stopping_) return;
        }
        // The buffer pointer is taken under the lock, then the lock is dropped for the render.
        requested_ = false;
        uint32_t* target = params_.buffer;
        lock.unlock();
        render(index, target);
        lock.lock();
        done_ = true;
        // Copied under the lock and called with it released, so the callback never runs while this
        // thread holds mutex_.
        auto notify = notify_;
        lock.unlock();
        if (notify) notify();
        changed_.notify_all();
        lock.lock();
        if (paced_) {
            // A render slower than the frame period loses the frames it overran.
            const auto now = Clock::now();
            // Ticks the render overran are skipped and counted missed, and index moves with them
            // so the scene's time follows the clock. For example, at 30 fps an 80 ms render loses
            // 2 frames.
            while (tick + period < now) {
                tick += period;
                ++index;
                ++missed_;
            }
        }
    }
}

bool SyntheticCapture::hasCaptureProperty(int device, int property) {
    return valid(device) && property >= 0 && property < 16;
}

float SyntheticCapture::getCapturePropertyValue(int device, int property) {
    std::lock_guard lock(mutex_);
    return valid(device) && property >= 0 && property < 16 ? values_[property] : 0.0f;
}

int SyntheticCapture::getCapturePropertyAuto(int device, int property) {
    std::lock_guard lock(mutex_);
    return valid(device) && property >= 0 && property < 16 ? autos_[property] : 0;
}

// Values are clamped to [0, 1] and the auto flag is stored as 0 or 1. Non-finite values and ids
// outside 0..15 are refused.
bool SyntheticCapture::setCaptureProperty(int device, int property, float value, int autoFlag) {
    if (!hasCaptureProperty(device, property) || !std::isfinite(value)) return false;
    std::lock_guard lock(mutex_);
    values_[property] = std::clamp(value, 0.0f, 1.0f);
    autos_[property] = autoFlag ? 1 : 0;
    return true;
}

// Counts from the last initCapture, which reset it.
int SyntheticCapture::missedFrames(int device) const {
    std::lock_guard lock(mutex_);
    return valid(device) ? missed_ : 0;
}
