#pragma once
// The row driver of the 3 x 3 neighbourhood filters. For each output row the
// kernel gets the rows above, at and below it, each padded by one pixel on both
// sides; rows and pixels outside the region repeat the nearest one (edge
// replication). For minima and maxima this is the same as leaving the outside
// pixels out of the window.
//
// kernel(out, up, mid, down, width): the padded rows are indexable from -1 to
// width, and `out` is the target row (which may be the source row just read:
// the padded copies keep the original pixels).

#include "core/image/RowDriver.h"

#include <cstring>
#include <vector>

template <class Kernel>
void forEach3x3Row(const PlaneView& target, const PlaneView& source, Kernel&& kernel) {
    if (source.empty()) return;
    const int w = source.width, h = source.height;
    std::vector<uint8_t> buffers(3 * (size_t(w) + 2));
    uint8_t* padded[3] = {buffers.data(), buffers.data() + w + 2, buffers.data() + 2 * (w + 2)};
    auto fill = [&](uint8_t* buffer, int y) {
        const uint8_t* s = source.row(y);
        std::memcpy(buffer + 1, s, size_t(w));
        buffer[0] = s[0];
        buffer[w + 1] = s[w - 1];
    };
    // padded[0] above, [1] current, [2] below.
    fill(padded[1], 0);
    std::memcpy(padded[0], padded[1], size_t(w) + 2);
    for (int y = 0; y < h; ++y) {
        if (y + 1 < h)
            fill(padded[2], y + 1);
        else
            std::memcpy(padded[2], padded[1], size_t(w) + 2);
        kernel(target.row(y), padded[0] + 1, padded[1] + 1, padded[2] + 1, w);
        uint8_t* oldest = padded[0];
        padded[0] = padded[1];
        padded[1] = padded[2];
        padded[2] = oldest;
    }
}

// In place on a region's byte planes (colour per channel).
template <class Kernel> void apply3x3(CZRimage& region, Kernel&& kernel) {
    if (!region.data || region.width <= 0 || region.height <= 0) return;
    if (region.bytesPerPixel == 1) {
        PlaneView r{region.data, region.stride, region.width, region.height};
        forEach3x3Row(r, r, kernel);
        return;
    }
    forEachPlaneInPlace(region, [&](const PlaneView& t, const PlaneView& s) { forEach3x3Row(t, s, kernel); });
}
