/*
 * Measures the width of a dark capillary in a grey-level profile in three ways, each anchored on
 * the darkest sample found by indexOfMin and each reporting the first and last sample through the
 * reference parameters. findCapillaryWidth dispatches on the method number. The edge and contrast
 * finders take a smoothed first derivative of a double copy to locate the steepest fall left of
 * the minimum and the steepest rise right of it. The threshold finder instead scans outwards from
 * the minimum for a grey level derived from the side means.
 */
#include "core/charts/ProfileWidth.h"

#include "core/charts/VectorRanges.h"

#include <algorithm>

int findWidthByEdges(const Cubyte1Vect& profile, int& start, int& end) {
    int n = int(profile.count());
    if (n <= 5) return 0;
    // Only the middle half is searched, so bright ends cannot be chosen; for n = 40 the range runs
    // from 10 to 30.
    int c = indexOfMin(profile, n / 4, 3 * n / 4);
    CdoubleVect d = toDoubleVect(profile);
    smoothedDerivative(d);
    // The capillary is dark, so its right edge climbs (largest derivative) and its left edge falls
    // (smallest derivative).
    int rise = indexOfMax(d, c, n - 2);
    int fall = indexOfMin(d, 2, c);
    CdoubleVect e = d;
    smoothedDerivative(e);
    // The second derivative refines the rising edge no further past it than it lies past the
    // centre: c = 20 and rise = 26 search up to 32, capped at n - 2.
    end = indexOfMin(e, rise, std::min(n - 2, 2 * rise - c));
    start = indexOfMin(e, std::max(c - 2 * fall, 2), fall);
    return end - start;
}

int findWidthByThreshold(const Cubyte1Vect& profile, double fraction, int& start, int& end) {
    int n = int(profile.count());
    if (n <= 10) return 0;
    double mean = meanOf(profile, 0, n);
    int c = indexOfMin(profile, n / 4, 3 * n / 4);
    int end0 = scanRight(profile, c, mean);
    int start0 = scanLeft(profile, c, mean);
    // A side without samples has no level to climb back to.
    if (start0 <= 0 || end0 >= n) return 0;
    int darkest = minValue(profile, start0, end0);
    // Example: darkest 40, right-side mean 200 and fraction 0.5 give a level of 40 + 0.5 × 160 =
    // 120.
    double rightLevel = darkest + fraction * (meanOf(profile, end0, n - end0) - darkest);
    int newEnd = scanRight(profile, c, rightLevel);
    double leftLevel = darkest + fraction * (meanOf(profile, 0, start0) - darkest);
    int newStart = scanLeft(profile, c, leftLevel);
    end = newEnd;
    start = newStart;
    int width = end - start;
    // A positive difference is reduced by one, so start 10 and end 20 give 9; zero or a negative
    // difference passes through.
    return width > 0 ? width - 1 : width;
}

int findWidthByContrast(const Cubyte1Vect& profile, int& start, int& end) {
    int n = int(profile.count());
    if (n <= 5) return 0;
    // Unlike the edge finder, this one takes the minimum over the whole profile.
    int c = indexOfMin(profile, 0, n);
    CdoubleVect d = toDoubleVect(profile);
    smoothedDerivative(d);
    end = indexOfMax(d, c, n - 2);
    start = indexOfMin(d, 2, c);
    RangeStats inside = rangeStats(profile, start, end);
    // The sides stop two samples short of each end, matching the bounds 2 and n - 2 of the
    // derivative searches.
    RangeStats left = rangeStats(profile, 2, start);
    RangeStats right = rangeStats(profile, end, n - 2);
    // An empty side or capillary has no average to compare.
    if (inside.count == 0 || left.count == 0 || right.count == 0) return -1;
    if (inside.mean < left.mean && inside.mean < right.mean) return end - start;
    return -1;
}

int findCapillaryWidth(int method, const Cubyte1Vect& profile, double fraction, int& start, int& end) {
    switch (method) {
    // Methods 0 and 3 give the same result.
    case 0:
    case 3:
        return findWidthByEdges(profile, start, end);
    case 1:
        return findWidthByThreshold(profile, fraction, start, end);
    case 2:
        return findWidthByContrast(profile, start, end);
    default:
        return 0;
    }
}
