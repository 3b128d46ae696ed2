/*
 * Finds streak angles in a space-time image. Pixels whose truncated value exceeds mean plus k
 * standard deviations vote into a 256-column accumulator, once for the image and once for its
 * mirror. houghTransform keeps the direction whose largest cell is greater and scales it to
 * 0..255. It then smooths that along rho and keeps local maxima that are high and prominent
 * enough, refining each angle between columns from the raw counts. Lines come strongest first,
 * capped at maxLines.
 */
#include "core/linescan/HoughVelocity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int Columns = 256;

// The default thetaMin of 1.107 gives a step of about 0.00181 radians.
double stepOf(double thetaMin) {
    return (std::numbers::pi / 2 - thetaMin) / Columns;
}
// Column 255 is exactly pi/2 and column 0 is thetaMin + step; fractional columns give refined
// angles.
double thetaOf(double column, double thetaMin) {
    return std::numbers::pi / 2 - (Columns - 1 - column) * stepOf(thetaMin);
}

// Box smoothing along rho of every angle column.
std::vector<double> smoothAlongRho(const std::vector<double>& acc, int d, int box) {
    if (box <= 1) return acc;
    std::vector<double> out(acc.size(), 0.0);
    // Box 3 sums one cell on each side, box 4 one before and two after; edge cells divide by the
    // number of cells actually summed.
    const int before = (box - 1) / 2, after = box / 2;
    for (int r = 0; r < d; ++r)
        for (int c = 0; c < Columns; ++c) {
            double sum = 0;
            int n = 0;
            for (int k = std::max(0, r - before); k <= std::min(d - 1, r + after); ++k, ++n)
                sum += acc[size_t(k) * Columns + size_t(c)];
            out[size_t(r) * Columns + size_t(c)] = sum / n;
        }
    return out;
}

// The largest count of a column within a few rho cells of `row`: the
// neighbours' votes spread over rho when their angle misses the streak.
double columnPeak(const std::vector<uint32_t>& acc, int d, int row, int column) {
    double best = 0;
    for (int r = std::max(0, row - 3); r <= std::min(d - 1, row + 3); ++r)
        best = std::max(best, double(acc[size_t(r) * Columns + size_t(column)]));
    return best;
}
} // namespace

// Population variance from running sums, floored at 0 against rounding. Values 0 and 10 give mean
// 5 and sd 5; k 0.7 gives 8.5, truncated to 8. Empty input or a non-finite result gives 0.
double houghVoteThreshold(const std::vector<double>& image, double k) {
    if (image.empty()) return 0.0;
    double sum = 0, sq = 0;
    for (double v : image) sum += v, sq += v * v;
    const double n = double(image.size());
    const double mean = sum / n;
    const double sd = std::sqrt(std::max(0.0, sq / n - mean * mean));
    const double t = mean + k * sd;
    return std::isfinite(t) ? std::trunc(t) : 0.0;
}

std::vector<uint32_t> houghAccumulate(const std::vector<double>& image, int rows, int points, double thetaMin,
                                      double threshold, bool mirrored, int& voting) {
    voting = 0;
    // D is computed before the input checks, so even invalid input returns a zeroed D x 256
    // accumulator.
    const int d = int(std::sqrt(double(rows) * rows + double(points) * points));
    std::vector<uint32_t> acc(size_t(d) * Columns, 0);
    if (rows <= 0 || points <= 0 || image.size() < size_t(rows) * size_t(points)) return acc;
    float sines[Columns], cosines[Columns];
    for (int c = 0; c < Columns; ++c) {
        const double theta = thetaOf(c, thetaMin);
        sines[c] = float(std::sin(theta));
        cosines[c] = float(std::cos(theta));
    }
    // The newest row comes last: row rows - 1 has age 0.
    for (int t = rows - 1; t >= 0; --t) {
        const float age = float(rows - 1 - t);
        const double* row = image.data() + size_t(t) * size_t(points);
        for (int q = 0; q < points; ++q) {
            const double value = row[q];
            // With threshold 8, the value 8.9 truncates to 8 and does not vote, while 9.0 does;
            // NaN fails the comparison and is skipped.
            if (!(std::trunc(value) > threshold)) continue;
            ++voting;
            const float p = float(mirrored ? points - 1 - q : q);
            for (int c = 0; c < Columns; ++c) {
                const float rho = age * sines[c] + p * cosines[c];
                // rho is truncated to a cell; distances outside 0..D-1 are dropped.
                if (rho >= 0 && rho < float(d)) ++acc[size_t(rho) * Columns + size_t(c)];
            }
        }
    }
    return acc;
}

HoughResult houghTransform(const std::vector<double>& image, int rows, int points, const HoughSettings& s) {
    HoughResult result;
    // A non-finite thetaMin becomes 0, and the cap below pi/2 keeps the step positive.
    result.thetaMin =
        std::clamp(std::isfinite(s.thetaMin) ? s.thetaMin : 0.0, 0.0, std::numbers::pi / 2 * 0.999);
    result.step = stepOf(result.thetaMin);
    result.distances = int(std::sqrt(double(rows) * rows + double(points) * points));
    const int d = result.distances;
    // distances is set first, so a too-small image still reports D, with no lines.
    if (rows < 2 || points < 2) return result;
    const double threshold = houghVoteThreshold(image, s.difThreshold);
    int votingForward = 0, votingBackward = 0;
    std::vector<uint32_t> forward =
        houghAccumulate(image, rows, points, result.thetaMin, threshold, false, votingForward);
    std::vector<uint32_t> backward =
        houghAccumulate(image, rows, points, result.thetaMin, threshold, true, votingBackward);
    const uint32_t maxForward = forward.empty() ? 0 : *std::max_element(forward.begin(), forward.end());
    const uint32_t maxBackward = backward.empty() ? 0 : *std::max_element(backward.begin(), backward.end());
    // Ties keep the forward direction.
    const bool useBackward = maxBackward > maxForward;
    const std::vector<uint32_t>& acc = useBackward ? backward : forward;
    result.direction = useBackward ? -1 : 1;
    result.votingPoints = useBackward ? votingBackward : votingForward;
    const double largest = double(std::max(maxForward, maxBackward));
    result.scaled.assign(acc.size(), 0.0);
    if (!(largest > 0)) return result;
    // A count of 37 with largest 100 becomes trunc(37 x 2.55) = 94.
    for (size_t i = 0; i < acc.size(); ++i) result.scaled[i] = std::trunc(acc[i] * 255.0 / largest);

    // Maxima of the smoothed 8-bit picture.
    const std::vector<double> picture = smoothAlongRho(result.scaled, d, s.lowpass);
    const int w = std::max(1, s.peakWindow);
    // The thresholds are shares of the searched picture's own maximum: smoothing
    // along rho lowers a sharp streak's peak below the scaled maximum.
    const double top = *std::max_element(picture.begin(), picture.end());
    // threshold 60 and tol 15 on a top of 200 give 120 and 30.
    const double least = top * s.threshold / 100.0, height = top * s.tol / 100.0;
    for (int r = 0; r < d; ++r)
        for (int c = 0; c < Columns; ++c) {
            const double v = picture[size_t(r) * Columns + size_t(c)];
            if (v < least || v <= 0) continue;
            bool isMax = true;
            double lowest = v;
            for (int dr = -w; dr <= w && isMax; ++dr)
                for (int dc = -w; dc <= w; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    if ((dr == 0 && dc == 0) || rr < 0 || rr >= d || cc < 0 || cc >= Columns) continue;
                    const double u = picture[size_t(rr) * Columns + size_t(cc)];
                    // Plateaus keep their first cell.
                    if (u > v || (u == v && (dr < 0 || (dr == 0 && dc < 0)))) {
                        isMax = false;
                        break;
                    }
                    lowest = std::min(lowest, u);
                }
            // lowest is the window's minimum, so a peak must rise tol percent of the top above it.
            if (!isMax || v - lowest < height) continue;
            HoughLine line;
            line.row = r;
            line.column = c;
            line.value = v;
            double column = c;
            if (c > 0 && c < Columns - 1) {
                const double l = columnPeak(acc, d, r, c - 1), m = columnPeak(acc, d, r, c),
                             h = columnPeak(acc, d, r, c + 1);
                const double curve = l - 2 * m + h;
                // Vertex of a parabola through the three columns' peaks, used only when they bend
                // downward and limited to half a column. l 80, m 100, h 90 give curve -30 and
                // column + 0.167, towards h. Edge columns are not refined.
                if (curve < 0) column += std::clamp(0.5 * (l - h) / curve, -0.5, 0.5);
            }
            line.theta = thetaOf(column, result.thetaMin);
            line.pointsPerRow = result.direction * std::tan(line.theta);
            result.lines.push_back(line);
        }
    // stable_sort keeps scan order among equal values.
    std::stable_sort(result.lines.begin(), result.lines.end(),
                     [](const HoughLine& a, const HoughLine& b) { return a.value > b.value; });
    if (result.lines.size() > s.maxLines) result.lines.resize(s.maxLines);
    return result;
}
