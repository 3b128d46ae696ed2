/*
 * Checks the row-correlation helpers on rows with known shifts. correlogramRow scores each shift
 * of one row against another as 1000 r^2 over a half-row window, with zero shift in the middle
 * (index 31 of 63 for 64 samples). findCorrelationPeak picks a maximum from such a row, with or
 * without zero shift. smoothCorrelogram blends a row with the previous one, and acceptedVelocity
 * turns a score at or below its limit into -1.
 */
#include "core/linescan/RowCorrelation.h"

#include "LineScanTestSupport.h"

#include <cfloat>

namespace {

// Samples cellPattern at x - shift, so a positive shift moves the cells towards larger x, the sign
// a found peak must report.
std::vector<double> patternRow(double shift, int n = 64) {
    std::vector<double> row(size_t(n), 0.0);
    for (int x = 0; x < n; ++x) row[size_t(x)] = cellPattern(x - shift);
    return row;
}

// A direct evaluation of 1000 r^2 for one shift, as a reference.
double referenceScore(const std::vector<double>& a, const std::vector<double>& b, int s) {
    // The window is half the row: for 64 samples it holds 32 values, and the largest shift, 31,
    // still ends at index 62.
    const size_t h = a.size() / 2;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (size_t j = 0; j < h; ++j) {
        const double x = s >= 0 ? a[j] : a[j + size_t(-s)];
        const double y = s >= 0 ? b[j + size_t(s)] : b[j];
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    const double cov = h * sxy - sx * sy, vx = h * sxx - sx * sx, vy = h * syy - sy * sy;
    // Only a positive covariance with both variances nonzero scores, so flat windows and
    // anti-correlation give 0.
    return cov > 0 && vx > 0 && vy > 0 ? 1000 * cov * cov / (vx * vy) : 0.0;
}

TEST(RowCorrelation, MatchesADirectEvaluationForEveryShift) {
    // A shift of 4.4 falls between whole shifts, so every entry is compared and not only the
    // maximum.
    const std::vector<double> a = patternRow(0), b = patternRow(4.4);
    std::vector<double> out;
    correlogramRow(a.data(), b.data(), a.size(), out);
    ASSERT_EQ(out.size(), 63u);
    for (int s = -31; s <= 31; ++s) EXPECT_NEAR(out[size_t(31 + s)], referenceScore(a, b, s), 1e-6) << s;
}

// Whole shifts in both directions come back signed, with r^2 = 1.
TEST(RowCorrelation, FindsShiftsTowardsEitherEnd) {
    for (int shift : {-9, -3, -1, 1, 3, 7, 15}) {
        const std::vector<double> a = patternRow(0), b = patternRow(shift);
        std::vector<double> out;
        correlogramRow(a.data(), b.data(), a.size(), out);
        const CorrelationPeak peak = findCorrelationPeak(out, false);
        ASSERT_TRUE(peak.found) << shift;
        // With a whole shift, b[j + s] equals a[j], so the windows match exactly and r^2 is 1.
        EXPECT_NEAR(peak.shift, shift, 0.05) << shift;
        EXPECT_NEAR(peak.value, 1000.0, 1e-6) << shift;
    }
}

TEST(RowCorrelation, FlatWindowsAndAntiCorrelationScoreZero) {
    const std::vector<double> flat(64, 77.0), a = patternRow(0);
    std::vector<double> inverted(a.size());
    for (size_t i = 0; i < a.size(); ++i) inverted[i] = 255 - a[i];
    std::vector<double> out;
    correlogramRow(flat.data(), a.data(), 64, out);
    for (double v : out) EXPECT_EQ(v, 0.0);
    correlogramRow(a.data(), inverted.data(), 64, out);
    EXPECT_EQ(out[31], 0.0); // a perfect anti-correlation is no match
    for (double v : out) EXPECT_TRUE(std::isfinite(v));
    // An all-zero row has no maximum to report, even with zero shift allowed.
    EXPECT_FALSE(findCorrelationPeak(std::vector<double>(63, 0.0), true).found);
}

// Identical single-bump rows: the only maximum is at zero shift.
TEST(RowCorrelation, ZeroShiftIsAPeakOnlyWhenIncluded) {
    std::vector<double> bump(64, 10.0);
    bump[20] = 100, bump[21] = 180, bump[22] = 100;
    std::vector<double> out;
    correlogramRow(bump.data(), bump.data(), 64, out);
    EXPECT_DOUBLE_EQ(out[31], 1000.0);
    EXPECT_FALSE(findCorrelationPeak(out, false).found);
    const CorrelationPeak zero = findCorrelationPeak(out, true);
    ASSERT_TRUE(zero.found);
    EXPECT_EQ(zero.shift, 0.0);
    EXPECT_DOUBLE_EQ(zero.value, 1000.0);
}

TEST(RowCorrelation, PeakRuleTakesTheLargestTrueMaximum) {
    struct Case {
        std::vector<double> row;
        bool includeZero;
        int index; // -1: none
    };
    // Each row has 7 entries, so index 3 is the zero shift.
    const Case cases[] = {
        {{0, 5, 3, 1000, 2, 8, 1}, false, 5}, // the zero shift (3) does not count
        {{0, 5, 3, 1000, 2, 8, 1}, true, 3},  // with it, the largest value wins
        {{9, 5, 3, 1, 2, 4, 6}, false, -1},   // falling then rising: no maximum inside
        {{1, 4, 4, 1, 0, 0, 0}, false, 1},    // a plateau peaks at its first sample
        {{0, 2, 1, 1, 0, 3, 7}, false, 1},    // the last sample never qualifies
    };
    for (const Case& c : cases) {
        const CorrelationPeak p = findCorrelationPeak(c.row, c.includeZero);
        EXPECT_EQ(p.found ? p.index : -1, c.index);
    }
}

TEST(RowCorrelation, RunningSmoothingFollowsTheFilter) {
    std::vector<double> row = {10, 0, 4}, previous = {2, 8, 4};
    // A factor of 1 leaves the row unchanged; with 4 each value becomes (row + 3 × previous) / 4,
    // e.g. (10 + 3 × 2) / 4 = 4 and (0 + 3 × 8) / 4 = 6.
    smoothCorrelogram(row, previous, 1);
    EXPECT_EQ(row, (std::vector<double>{10, 0, 4}));
    smoothCorrelogram(row, previous, 4);
    EXPECT_DOUBLE_EQ(row[0], 4.0);
    EXPECT_DOUBLE_EQ(row[1], 6.0);
    EXPECT_DOUBLE_EQ(row[2], 4.0);
    std::vector<double> zeros = {0, 0}, before = {0, 0};
    smoothCorrelogram(zeros, before, 2);
    EXPECT_EQ(zeros[0], DBL_MIN); // kept at the smallest normal double
    // Index 1 is the zero shift and a strict maximum, yet values this small are not taken as a
    // peak.
    EXPECT_FALSE(findCorrelationPeak({DBL_MIN, DBL_MIN * 2, DBL_MIN}, true).found);
}

} // namespace

namespace {
TEST(RowCorrelation, CoefLimitRejectsItsOwnValue) {
    // A limit of 0.2 sits at 200 on the 1000 scale: a score equal to it gives -1, one above
    // passes, and a negative velocity keeps its sign.
    EXPECT_EQ(acceptedVelocity(75.0, 200.0, 0.2), -1.0);
    EXPECT_EQ(acceptedVelocity(75.0, 201.0, 0.2), 75.0);
    EXPECT_EQ(acceptedVelocity(-75.0, 1000.0, 0.2), -75.0);
}
} // namespace
