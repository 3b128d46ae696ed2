#pragma once
// The one loop driver of the image operations: the driver walks the rows (and
// the byte planes of a pixel format), the leaf kernel handles one row or one
// plane. Kernels get plain pointers so the compiler can vectorise them.
//
// Filters work on planes of one byte per pixel: a grey or Bayer image is one
// plane (a mosaic is filtered as it is stored, each byte its own pixel); a
// colour image is filtered channel by channel, so a neighbour of a blue byte
// is the blue byte of the next pixel. The algorithms themselves see only a
// PlaneView: a pointer, a row stride and a size, with rows of `width` bytes.

#include "core/image/CZRimage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct PlaneView {
    uint8_t* data = nullptr;
    ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    uint8_t* row(int y) const { return data + ptrdiff_t(y) * stride; }
    bool empty() const { return !data || width <= 0 || height <= 0; }
};

// A tightly packed plane of its own, for copies and scratch results.
class PlaneBuffer {
public:
    PlaneBuffer() = default;
    PlaneBuffer(int width, int height) { resize(width, height); }
    void resize(int width, int height) {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        bytes_.assign(size_t(width_) * size_t(height_), 0);
    }
    PlaneView view() { return {bytes_.data(), width_, width_, height_}; }
    // Copies a plane (bytes `step` apart in its rows, starting at `channel`).
    void copyFrom(const PlaneView& source, int step = 1, int channel = 0);
    // Writes this plane back into the same place.
    void copyTo(const PlaneView& target, int step = 1, int channel = 0) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bytes_;
};

// The whole of an image's bytes as one plane (width = row bytes).
inline PlaneView allBytes(const CZRimage& image) {
    return {image.data, image.stride, image.rowBytes, image.data ? image.height : 0};
}

// kernel(destinationRow, sourceRow) over the rows two images share.
template <class Kernel> void forEachRowPair(CZRimage& destination, const CZRimage& source, Kernel&& kernel) {
    if (!destination.data || !source.data) return;
    const int rows = std::min(destination.height, source.height);
    for (int y = 0; y < rows; ++y) kernel(destination.row(y), source.row(y));
}

// Runs op(target, source) on every byte plane of two images of the same size
// and pixel format: source is read, target written. Source and target may be
// the same image only when op allows it.
template <class Op> void forEachPlane(CZRimage& target, const CZRimage& source, Op&& op) {
    if (!target.data || !source.data) return;
    int width = std::min(target.width, source.width);
    int height = std::min(target.height, source.height);
    if (width <= 0 || height <= 0) return;
    PlaneView t{target.data, target.stride, width, height};
    PlaneView s{source.data, source.stride, width, height};
    if (target.bytesPerPixel == 1 && source.bytesPerPixel == 1) {
        op(t, s);
        return;
    }
    if (target.bytesPerPixel != source.bytesPerPixel) return;
    int step = target.bytesPerPixel;
    PlaneBuffer in(width, height), out(width, height);
    for (int channel = 0; channel < step; ++channel) {
        in.copyFrom(s, step, channel);
        out.copyFrom(t, step, channel);
        op(out.view(), in.view());
        out.copyTo(t, step, channel);
    }
}

// In place: the source is a copy of the region taken before the operation.
template <class Op> void forEachPlaneInPlace(CZRimage& region, Op&& op) {
    if (!region.data || region.width <= 0 || region.height <= 0) return;
    PlaneView r{region.data, region.stride, region.width, region.height};
    int step = region.bytesPerPixel;
    PlaneBuffer in(region.width, region.height);
    for (int channel = 0; channel < step; ++channel) {
        in.copyFrom(r, step, channel);
        if (step == 1) {
            op(r, in.view());
        } else {
            PlaneBuffer out(in);
            op(out.view(), in.view());
            out.copyTo(r, step, channel);
        }
    }
}

// In place, for an op that may be given the same plane as target and source
// (it keeps the source rows it still needs): a grey region is filtered where
// it stands, a colour channel in one buffer.
template <class Op> void forEachPlaneSharedSource(CZRimage& region, Op&& op) {
    if (!region.data || region.width <= 0 || region.height <= 0) return;
    PlaneView r{region.data, region.stride, region.width, region.height};
    int step = region.bytesPerPixel;
    if (step == 1) {
        op(r, r);
        return;
    }
    PlaneBuffer plane(region.width, region.height);
    for (int channel = 0; channel < step; ++channel) {
        plane.copyFrom(r, step, channel);
        op(plane.view(), plane.view());
        plane.copyTo(r, step, channel);
    }
}
