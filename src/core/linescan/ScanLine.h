#pragma once
// The line a scan samples: two frame-0 points, a width across, and the
// calibration it was drawn with. A sampler turns one frame into one row,
// placing the frame at its movement-correction offsets.

#include <string>
#include <vector>

class CZRimage;

struct ScanLine {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // frame-0 pixels, y in frame lines
    int width = 1;                         // pixels averaged across the line
    double xScale = 1, yScale = 1;         // calibrated units per pixel
    std::string units = "um";

    double pixelLength() const;
    // Calibrated units per point of a row (one point per pixel of path).
    double unitsPerPoint() const;
    // One point per pixel of path length, both ends included; 0 for an empty line.
    int points() const;
};

class ScanSampler {
public:
    static constexpr int MaxWidth = 64;
    // False for a line of no length or beyond any picture.
    bool start(const ScanLine& line);
    int points() const { return points_; }
    // The row of grey levels along the line in `frame` (colour frames weighted
    // to grey); pixels off the frame are left out of a point's average, and a
    // point with none is 0.
    void sample(const CZRimage& frame, std::vector<double>& row) const;
    // The mean across the line at its first (which 0) or last point (which 1).
    double pointMean(const CZRimage& frame, int which) const;

private:
    double average(const CZRimage& frame, size_t point) const;
    int points_ = 0, across_ = 1;
    std::vector<int> xs_, ys_; // across_ pixels per point
};
