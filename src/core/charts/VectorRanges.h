#pragma once
// Searches over index ranges of a vector, used by the profile width finders.
// A range is [start, end): a negative start counts from 0, an end past the
// count stops at the count, and an empty range gives index 0.

#include "core/charts/TypedVectors.h"

// The first sample strictly below every earlier one (from 255); 0 when none is.
int indexOfMin(const Cubyte1Vect& v, int start, int end);
// The first sample strictly below every earlier one (from the largest double); 0 when none is.
int indexOfMin(const CdoubleVect& v, int start, int end);
// The first sample strictly above every earlier one, starting from the smallest
// positive normal double: 0 when no sample of the range is positive.
int indexOfMax(const CdoubleVect& v, int start, int end);
// The smallest sample of the range, 255 for an empty range.
int minValue(const Cubyte1Vect& v, int start, int end);
// Sum over count samples from start divided by count; 0 for no samples.
double meanOf(const Cubyte1Vect& v, int start, int count);
// From i upwards (or downwards) the first index whose sample is at least the level; i when none is.
int scanRight(const Cubyte1Vect& v, int i, double level);
int scanLeft(const Cubyte1Vect& v, int i, double level);

struct RangeStats {
    int count = 0; // samples in the range
    double mean = 0.0;
    int largest = 0;
    int smallest = 255;
};
// Statistics over [start, end); when end lies before start the range walks round
// the end of the vector to index 0.
RangeStats rangeStats(const Cubyte1Vect& v, int start, int end);

// In place: D[0] = v1 - v0, D[i] = ((v[i+1] - v[i]) + D[i-1]) / 2, D[n-1] = v[n-1] - v[n-2].
void smoothedDerivative(CdoubleVect& v);
// The samples as doubles.
CdoubleVect toDoubleVect(const Cubyte1Vect& v);
