#pragma once
// Matching one line-scan row against an earlier one: the signed correlogram,
// its running smoothing and the peak rule that turns it into a shift.
//
// A correlogram of rows of n points has 2h - 1 values, h = n / 2: value
// h - 1 + s holds 1000 x r^2 for the shift s (-(h-1) ... h-1). For s >= 0 the
// first h points of the earlier row a are matched with b[s .. s + h): the cells
// moved s points towards the line's end. For s < 0, a[-s .. -s + h) is matched
// with the first h points of b: they moved towards its start. A flat window and
// a negative correlation both score 0, so neither can be taken for a peak.

#include <cstddef>
#include <vector>

// Values in `out` (resized to 2h - 1; empty for fewer than 4 points).
void correlogramRow(const double* a, const double* b, size_t n, std::vector<double>& out);

// The running smoothing of a new correlogram row with the row before it:
// r = p + (r - p) / filter, kept between the smallest positive normal double
// and the largest double. A filter of 1 or less leaves the row as it is.
void smoothCorrelogram(std::vector<double>& row, const std::vector<double>& previous, double filter);

struct CorrelationPeak {
    bool found = false;
    double shift = 0; // signed, refined between samples by a parabola through the peak
    double value = 0; // the correlogram value at the peak sample
    int index = -1;   // the peak sample
};

// With includeZero clear: the largest true local maximum (reached by a rise,
// followed by a value not larger) other than the zero shift; the end samples
// never qualify. With includeZero set: the largest value of the row. A peak
// not above 0 is not found.
CorrelationPeak findCorrelationPeak(const std::vector<double>& row, bool includeZero);

// "cbv" of a row: its velocity when the peak is above coefLimit x 1000, else the rejected mark -1.
inline double acceptedVelocity(double velocity, double peakValue, double coefLimit) {
    return peakValue > coefLimit * 1000.0 ? velocity : -1.0;
}
