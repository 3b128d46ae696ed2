/*
 * Measures a scan line and samples frames along it. start works out, for each point along the
 * line, the rounded pixel positions of width samples spread across it. sample then averages those
 * pixels in a frame into one value per point. Colour pixels are weighted to grey from their blue,
 * green and red bytes, and pixels for which pixelAt is negative are left out.
 */
#include "core/linescan/ScanLine.h"

#include "core/image/CZRimage.h"
#include "core/image/GreyConversion.h"

#include <algorithm>
#include <cmath>

double ScanLine::pixelLength() const {
    return std::hypot(x1 - x0, y1 - y0);
}

double ScanLine::unitsPerPoint() const {
    const double pixels = pixelLength();
    // A line of no length would divide by zero, so it counts as one unit per point.
    if (!(pixels > 0)) return 1.0;
    return std::hypot((x1 - x0) * xScale, (y1 - y0) * yScale) / pixels;
}

int ScanLine::points() const {
    const double length = pixelLength();
    // Beyond any picture: a line that long is not a scan.
    if (!(length >= 1) || !(length < 65535)) return 0;
    // Example: a length of 10.7 pixels gives 11 points, with the start point counted.
    return int(length) + 1;
}

bool ScanSampler::start(const ScanLine& line) {
    points_ = line.points();
    if (points_ < 2) {
        points_ = 0;
        return false;
    }
    across_ = std::clamp(line.width, 1, MaxWidth);
    const double length = line.pixelLength();
    const double dx = (line.x1 - line.x0) / length, dy = (line.y1 - line.y0) / length;
    xs_.resize(size_t(points_) * size_t(across_));
    ys_.resize(xs_.size());
    for (int k = 0; k < points_; ++k)
        for (int j = 0; j < across_; ++j) {
            // Offsets are centred on the line: width 3 gives -1, 0, 1 and width 4 gives -1.5,
            // -0.5, 0.5, 1.5.
            const double off = j - (across_ - 1) * 0.5;
            const size_t at = size_t(k) * size_t(across_) + size_t(j);
            // (-dy, dx) is the unit normal, so each column steps across the line rather than along
            // it.
            xs_[at] = int(std::lround(line.x0 + dx * k - dy * off));
            ys_[at] = int(std::lround(line.y0 + dy * k + dx * off));
        }
    return true;
}

double ScanSampler::average(const CZRimage& frame, size_t point) const {
    int sum = 0, used = 0;
    for (int j = 0; j < across_; ++j) {
        const size_t at = point * size_t(across_) + size_t(j);
        const int value = frame.pixelAt(xs_[at], ys_[at]);
        if (value < 0) continue;
        if (frame.isColour()) {
            const int c = xs_[at] - frame.xOrigin;
            // For field frames y is halved with halveFloor before the origin is taken off, giving
            // the row of the stored image.
            const int r = (frame.isField() ? halveFloor(ys_[at]) : ys_[at]) - frame.yOrigin;
            const uint8_t* bgr = frame.row(r) + ptrdiff_t(c) * frame.bytesPerPixel;
            sum += int(weightedGrey(rgbWeights(), bgr[2], bgr[1], bgr[0]));
        } else {
            sum += value;
        }
        ++used;
    }
    return used ? double(sum) / used : 0.0;
}

void ScanSampler::sample(const CZRimage& frame, std::vector<double>& row) const {
    row.resize(size_t(points_));
    for (int k = 0; k < points_; ++k) row[size_t(k)] = average(frame, size_t(k));
}

double ScanSampler::pointMean(const CZRimage& frame, int which) const {
    if (points_ < 1) return 0.0;
    return average(frame, which == 0 ? 0 : size_t(points_ - 1));
}
