/*
 * Sums frames onto one canvas. start sizes the 16-bit partial sums for the range's bounds. add
 * places each frame at its offsets and records the rectangle it covered. flush moves the partial
 * sums into the 32-bit sums. result divides each sum by the number of rectangles over that pixel.
 * start must succeed first: after a failed start the partial sums are empty and add and result do
 * nothing.
 */
#include "core/dynamic/focus/CanvasAccumulator.h"

#include "core/shell/Log.h"

#include <algorithm>
#include <new>

namespace {
// 16-bit partial sums hold 257 frames of 255 at most.
constexpr int FlushEvery = 257;
} // namespace

bool CanvasAccumulator::start(const OffsetBounds& bounds, const CZRimage& frame) {
    width_ = bounds.width;
    height_ = bounds.height;
    minX_ = bounds.minX;
    minY_ = bounds.minY;
    channels_ = frame.bytesPerPixel;
    colourSet_ = frame.colourSet;
    frames_ = pending_ = 0;
    // The fields are set before this check, so frames() reads 0 after a failed start.
    if (width_ <= 0 || height_ <= 0 || channels_ < 1) return false;
    const size_t values = size_t(width_) * size_t(height_) * size_t(channels_);
    sum_ = {};
    covered_.clear();
    try {
        partial_.assign(values, 0);
    } catch (const std::bad_alloc&) {
        logPrintf("average: no memory for a %i x %i canvas\n", width_, height_);
        // Left empty so that add and result treat the canvas as not started.
        partial_ = {};
        return false;
    }
    return true;
}

void CanvasAccumulator::add(const CZRimage& frame) {
    if (partial_.empty() || !frame.data || frame.bytesPerPixel != channels_) return;
    const int x = frame.xOrigin - minX_, y = frame.frameYOrigin() - minY_;
    const int lines = frame.isField() ? 2 : 1;
    const int left = std::max(x, 0), right = std::min(x + frame.width, width_);
    const int top = std::max(y, 0), bottom = std::min(y + frame.height * lines, height_);
    // A frame wholly off the canvas adds nothing and is not counted, like one without data or with
    // another channel count.
    if (right <= left || bottom <= top) return;
    const size_t n = size_t(right - left) * size_t(channels_);
    for (int cy = top; cy < bottom; ++cy) {
        const uint8_t* src = frame.row((cy - y) / lines) + ptrdiff_t(left - x) * channels_;
        uint16_t* dst = partial_.data() + (size_t(cy) * width_ + size_t(left)) * size_t(channels_);
        for (size_t i = 0; i < n; ++i) dst[i] = uint16_t(dst[i] + src[i]);
    }
    covered_.push_back({left, top, right, bottom});
    ++frames_;
    if (++pending_ == FlushEvery) flush();
}

void CanvasAccumulator::flush() {
    // The 32-bit sums are made only here, so fewer than 257 frames never allocate them.
    if (sum_.empty()) sum_.assign(partial_.size(), 0);
    for (size_t i = 0; i < sum_.size(); ++i) sum_[i] += partial_[i];
    std::fill(partial_.begin(), partial_.end(), uint16_t(0));
    pending_ = 0;
}

bool CanvasAccumulator::result(CZRimage& out) {
    if (partial_.empty()) return false;
    // Fewer than 257 frames: the partial sums are the sums.
    if (pending_ && !sum_.empty()) flush();
    CZRimage image(width_, height_, 0, FieldMode::Frame, colourSet_);
    if (!image.data) return false;
    image.xOrigin = minX_;
    image.setYOrigin(minY_);
    // The rectangles [2, 5) and [4, 8) add 1 at 2 and 4 and take 1 at 5 and 8. The running sum
    // gives 0,0,1,1,2,1,1,1. The extra entry takes right == width.
    std::vector<int32_t> count(size_t(width_) + 1);
    const size_t rowValues = size_t(width_) * size_t(channels_);
    for (int y = 0; y < height_; ++y) {
        // The frames covering this row, as a difference row, summed.
        std::fill(count.begin(), count.end(), 0);
        for (const ImageRect& r : covered_)
            if (y >= r.top && y < r.bottom) ++count[size_t(r.left)], --count[size_t(r.right)];
        for (int x = 1; x < width_; ++x) count[size_t(x)] += count[size_t(x) - 1];
        uint8_t* dst = image.row(y);
        const size_t at = size_t(y) * rowValues;
        for (int x = 0; x < width_; ++x) {
            const uint32_t c = uint32_t(std::max(count[size_t(x)], 0));
            for (int k = 0; k < channels_; ++k) {
                const size_t i = size_t(x) * size_t(channels_) + size_t(k);
                const uint32_t s = sum_.empty() ? partial_[at + i] : sum_[at + i];
                // Integer division truncates, and a pixel no frame covered stays 0.
                dst[i] = c ? uint8_t(s / c) : 0;
            }
        }
    }
    return out.adopt(image);
}
