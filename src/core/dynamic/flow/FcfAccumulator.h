#pragma once
// The per-pixel sums of the flow analysis over a canvas that holds every frame
// of a block at its movement-correction offset: for each canvas pixel the
// previous value, the sums of the intensity and of its square, of the
// frame-to-frame difference d and of d squared, the frames covering it, and
// the sum of the 3 x 3 minimum of d squared.
//
// The first frame that covers a pixel only seeds its previous value; every
// later one adds one sample. Sums are 64-bit and the maps are computed in
// double, so no frame count overflows them. A pixel with fewer than two frames
// has every map value 0.

#include "core/image/CZRimage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Frame pixels as grey bytes, one row per frame line (fields doubled, colour
// converted with the program's weights). Grey full frames are not copied.
class GreyFrame {
public:
    bool set(const CZRimage& frame);
    const uint8_t* row(int line) const { return base_ + ptrdiff_t(line) * stride_; }
    int width = 0, height = 0;

private:
    const uint8_t* base_ = nullptr;
    ptrdiff_t stride_ = 0;
    std::vector<uint8_t> copy_;
};

struct FcfMaps {
    int width = 0, height = 0;
    std::vector<double> flux; // standard deviation of the differences
    std::vector<double> conc; // standard deviation of the intensity
    std::vector<double> rms;  // root mean of the 3 x 3 minimum of d squared
};

class FcfAccumulator {
public:
    // A cleared canvas; false when it cannot be allocated.
    bool reset(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Adds a frame with its top-left corner at canvas position (x, y); the
    // part outside the canvas is ignored.
    void add(const GreyFrame& frame, int x, int y);

    // Frames covering a canvas pixel.
    int32_t coverage(int x, int y) const { return count_[size_t(y) * size_t(width_) + size_t(x)]; }

    // The three maps (canvas size).
    FcfMaps maps() const;
    // The standard deviations of pixel i: of the intensity and of the differences.
    void spreads(size_t i, double& sdIntensity, double& sdDifference) const;

    // sqrt((sumSquares - sum^2 / m) / m), 0 for m < 1 and for rounding below 0.
    static double spread(double sumSquares, double sum, double m);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> previous_;
    std::vector<int32_t> count_;
    std::vector<int64_t> sumX_, sumX2_, sumD_, sumD2_, sumRms_;
    std::vector<int32_t> d2_, rowMin_; // frame-sized scratch
};
