#pragma once
// Streak angles in a space-time image by a Hough transform.
//
// The image has `rows` rows (oldest first) of `points` values. A streak of v
// points per row is a line p + v a = const, a being a row's age (0 for the
// newest); its angle is theta = atan(v) and its distance rho = a sin theta +
// p cos theta. The accumulator has D = truncate(sqrt(rows^2 + points^2)) rows
// and 256 angle columns; column c holds theta = pi/2 - (255 - c) step with
// step = (pi/2 - thetaMin) / 256. Both directions are transformed (the other
// one on the mirrored image) and the one with the stronger peak is kept.

#include <cstddef>
#include <cstdint>
#include <vector>

struct HoughSettings {
    double thetaMin = 1.107;   // radians
    double difThreshold = 0.7; // standard deviations above the mean that vote
    int peakWindow = 0;        // half-size of a maximum's neighbourhood (0 counts as 1)
    int threshold = 60;        // % of the largest cell a maximum must reach
    int lowpass = 3;           // box smoothing along rho, in cells (1 or less: none)
    int tol = 15;              // % of the largest cell a maximum must stand above its neighbourhood
    size_t maxLines = 1000;
};

struct HoughLine {
    int row = 0;             // rho cell
    int column = 0;          // angle column
    double theta = 0;        // streak angle in radians, refined between columns
    double pointsPerRow = 0; // signed: positive towards the line's end
    double value = 0;        // 0..255 in the scaled accumulator
};

struct HoughResult {
    int distances = 0; // D
    double thetaMin = 0, step = 0;
    int direction = 1;            // +1 towards the line's end, -1 towards its start
    std::vector<double> scaled;   // D x 256, largest 255
    std::vector<HoughLine> lines; // strongest first
    int votingPoints = 0;
};

HoughResult houghTransform(const std::vector<double>& image, int rows, int points,
                           const HoughSettings& settings);

// The raw accumulator of one direction, D x 256 (exposed for tests and benchmarks).
std::vector<uint32_t> houghAccumulate(const std::vector<double>& image, int rows, int points, double thetaMin,
                                      double threshold, bool mirrored, int& voting);
// truncate(mean + k x standard deviation) of the values.
double houghVoteThreshold(const std::vector<double>& image, double k);
