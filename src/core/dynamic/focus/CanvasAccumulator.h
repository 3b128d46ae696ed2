#pragma once
// Frames added at their movement-correction offsets onto one canvas: an
// integer sum per pixel (and colour channel) and the number of frames that
// covered each pixel. The result pixel is sum / count (integer division), 0
// where no frame lay.
//
// The sums are gathered in 16-bit partial sums, flushed into the 32-bit sums
// before they could overflow (every 257 frames), which halves the memory
// traffic of the hot loop; the counts follow from the frames' rectangles,
// kept as a list and turned into counts row by row at the end.

#include "core/image/CZRimage.h"
#include "core/movie/CZRMovie.h"

#include <cstdint>
#include <vector>

class CanvasAccumulator {
public:
    // Sizes the canvas for `bounds`, frames like `frame` (its colour set, field
    // mode and width). False when the memory cannot be had.
    bool start(const OffsetBounds& bounds, const CZRimage& frame);
    // Adds `frame` at its offsets (xOrigin, frame y origin); a field's row
    // covers both of its frame lines.
    void add(const CZRimage& frame);
    int frames() const { return frames_; }
    // The average, with the canvas size and the smallest offsets as its origin.
    bool result(CZRimage& out);

private:
    void flush();
    int width_ = 0, height_ = 0, channels_ = 1, colourSet_ = ColourSet::Grey;
    int minX_ = 0, minY_ = 0;
    int frames_ = 0, pending_ = 0;
    std::vector<uint16_t> partial_;
    std::vector<uint32_t> sum_; // made at the first flush
    std::vector<ImageRect> covered_;
};
