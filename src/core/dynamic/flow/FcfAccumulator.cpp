/*
 * Converts movie frames to grey rows and sums them per pixel onto a canvas at given offsets, then
 * reduces the sums to flux, concentration and 3 x 3 minimum maps. Call reset first to size the
 * canvas. Then pass each frame through GreyFrame::set and hand it to add with its canvas position.
 * maps and spreads read the running sums at any point afterwards.
 */
#include "core/dynamic/flow/FcfAccumulator.h"

#include "core/image/GreyConversion.h"

#include <algorithm>
#include <cmath>
#include <new>

bool GreyFrame::set(const CZRimage& frame) {
    width = frame.width;
    height = frame.frameHeight();
    if (!frame.data || width <= 0 || height <= 0) return false;
    if (frame.bytesPerPixel == 1 && !frame.isField()) {
        // A grey full frame is read where it lies: the rows point into that frame's own data, so
        // the frame must outlive this GreyFrame's use.
        base_ = frame.data;
        stride_ = frame.stride;
        return true;
    }
    try {
        copy_.resize(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool colour = frame.bytesPerPixel >= 3;
    const GreyConverter converter(rgbWeights());
    for (int line = 0; line < height; ++line) {
        const uint8_t* source = frame.row(frame.isField() ? line / 2 : line);
        uint8_t* out = copy_.data() + size_t(line) * size_t(width);
        if (colour)
            converter.convertBgr(source, frame.bytesPerPixel, out, width);
        else
            for (int x = 0; x < width; ++x) out[x] = source[ptrdiff_t(x) * frame.bytesPerPixel];
    }
    base_ = copy_.data();
    stride_ = width;
    return true;
}

bool FcfAccumulator::reset(int width, int height) {
    // The sizes are cleared first, so a failed reset leaves a zero-sized canvas to which add adds
    // nothing.
    width_ = height_ = 0;
    if (width <= 0 || height <= 0) return false;
    const size_t n = size_t(width) * size_t(height);
    try {
        previous_.assign(n, 0);
        count_.assign(n, 0);
        for (auto* v : {&sumX_, &sumX2_, &sumD_, &sumD2_, &sumRms_}) v->assign(n, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void FcfAccumulator::add(const GreyFrame& frame, int x, int y) {
    const int w = frame.width, h = frame.height;
    if (w <= 0 || h <= 0) return;
    const size_t frameSize = size_t(w) * size_t(h);
    d2_.resize(frameSize);
    rowMin_.resize(frameSize);
    // The frame's columns and lines that fall on the canvas.
    const int fx0 = std::max(0, -x), fx1 = std::min(w, width_ - x);
    // Example: on a canvas 100 wide, a frame 80 wide at x = 30 uses columns 0 to 69 (fx1 = min(80,
    // 70)), and at x = -5 it uses columns 5 to 79. A frame wholly off the canvas gets an empty
    // span.
    const int fy0 = std::max(0, -y), fy1 = std::min(h, height_ - y);
    // Zeroing first makes frame pixels off the canvas, and first covers, count as 0 in their
    // neighbours' minimum.
    std::fill(d2_.begin(), d2_.end(), 0);
    const int span = fx1 - fx0;
    for (int fy = fy0; fy < fy1; ++fy) {
        const uint8_t* in = frame.row(fy) + fx0;
        const size_t c0 = size_t(fy + y) * size_t(width_) + size_t(x + fx0);
        int32_t* d2 = d2_.data() + size_t(fy) * size_t(w) + size_t(fx0);
        uint8_t* prev = previous_.data() + c0;
        int32_t* count = count_.data() + c0;
        int64_t *sx = sumX_.data() + c0, *sx2 = sumX2_.data() + c0;
        int64_t *sd = sumD_.data() + c0, *sd2 = sumD2_.data() + c0;
        for (int i = 0; i < span; ++i) {
            const int v = in[i];
            if (count[i] == 0) { // first cover: only the previous value
                prev[i] = uint8_t(v);
                count[i] = 1;
                continue;
            }
            // count now includes this frame, so c covering frames give c - 1 samples. v * v and d
            // * d stay at or below 65025.
            const int d = v - prev[i];
            prev[i] = uint8_t(v);
            sx[i] += v;
            sx2[i] += v * v;
            sd[i] += d;
            sd2[i] += d * d;
            count[i] += 1;
            d2[i] = d * d;
        }
    }
    // The 3 x 3 minimum of d squared, neighbours inside the frame only:
    // first across each line, then down the columns.
    for (int fy = 0; fy < h; ++fy) {
        const int32_t* d2 = d2_.data() + size_t(fy) * size_t(w);
        int32_t* m = rowMin_.data() + size_t(fy) * size_t(w);
        if (w == 1) {
            m[0] = d2[0];
            continue;
        }
        m[0] = std::min(d2[0], d2[1]);
        for (int fx = 1; fx + 1 < w; ++fx) m[fx] = std::min({d2[fx - 1], d2[fx], d2[fx + 1]});
        m[w - 1] = std::min(d2[w - 2], d2[w - 1]);
    }
    // The minimum was built over every frame line because a visible line's neighbours may lie off
    // the canvas. Edge lines stand in for their missing neighbour.
    for (int fy = fy0; fy < fy1; ++fy) {
        const size_t f0 = size_t(fx0);
        const int32_t* up = rowMin_.data() + size_t(std::max(fy - 1, 0)) * size_t(w) + f0;
        const int32_t* mid = rowMin_.data() + size_t(fy) * size_t(w) + f0;
        const int32_t* down = rowMin_.data() + size_t(std::min(fy + 1, h - 1)) * size_t(w) + f0;
        const size_t c0 = size_t(fy + y) * size_t(width_) + size_t(x + fx0);
        int64_t* rms = sumRms_.data() + c0;
        const int32_t* count = count_.data() + c0;
        for (int i = 0; i < span; ++i)
            if (count[i] > 1) rms[i] += std::min({up[i], mid[i], down[i]});
    }
}

double FcfAccumulator::spread(double sumSquares, double sum, double m) {
    // This is a population variance, for example samples 10 and 20: (500 - 30 * 30 / 2) / 2 = 25,
    // giving a spread of 5.
    if (m < 1) return 0;
    const double variance = (sumSquares - sum * sum / m) / m;
    return variance > 0 ? std::sqrt(variance) : 0;
}

void FcfAccumulator::spreads(size_t i, double& sdIntensity, double& sdDifference) const {
    // The first cover gave no sample, so m is coverage minus one; i must be below width times
    // height.
    const double m = double(count_[i]) - 1;
    sdIntensity = spread(double(sumX2_[i]), double(sumX_[i]), m);
    sdDifference = spread(double(sumD2_[i]), double(sumD_[i]), m);
}

FcfMaps FcfAccumulator::maps() const {
    FcfMaps maps;
    maps.width = width_;
    maps.height = height_;
    const size_t n = size_t(width_) * size_t(height_);
    maps.flux.assign(n, 0);
    maps.conc.assign(n, 0);
    maps.rms.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const double m = double(count_[i]) - 1;
        if (m < 1) continue;
        // The intensity spread goes to conc and the difference spread to flux. A pixel covered by
        // three frames divides by m = 2.
        spreads(i, maps.conc[i], maps.flux[i]);
        maps.rms[i] = std::sqrt(double(sumRms_[i]) / m);
    }
    return maps;
}
