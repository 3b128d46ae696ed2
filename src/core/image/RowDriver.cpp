/*
 * Moves one channel between an interleaved image plane and a packed buffer. copyFrom gathers every
 * step-th byte from `channel` onward, copyTo scatters them back, and both clip to the smaller
 * width and height.
 */
#include "core/image/RowDriver.h"

#include <cstring>

void PlaneBuffer::copyFrom(const PlaneView& source, int step, int channel) {
    int w = std::min(width_, source.width), h = std::min(height_, source.height);
    for (int y = 0; y < h; ++y) {
        // With step 3 and channel 2, a row's bytes 2, 5, 8 and so on are used.
        const uint8_t* s = source.row(y) + channel;
        uint8_t* d = bytes_.data() + size_t(y) * size_t(width_);
        if (step == 1)
            std::memcpy(d, s, size_t(w));
        else
            for (int x = 0; x < w; ++x) d[x] = s[x * step];
    }
}

void PlaneBuffer::copyTo(const PlaneView& target, int step, int channel) const {
    int w = std::min(width_, target.width), h = std::min(height_, target.height);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = target.row(y) + channel;
        const uint8_t* s = bytes_.data() + size_t(y) * size_t(width_);
        if (step == 1)
            std::memcpy(d, s, size_t(w));
        else
            for (int x = 0; x < w; ++x) d[x * step] = s[x];
    }
}
