#pragma once
// Width finders for a grey-level profile taken across a capillary: dark inside,
// bright on both sides. Each returns the width in samples and sets the first and
// last sample of the capillary; a profile too short to measure gives 0 and
// leaves start and end as they were.

#include "core/charts/TypedVectors.h"

// Steepest fall and rise around the darkest sample of the middle half, refined
// by the second derivative (methods 0 and 3).
int findWidthByEdges(const Cubyte1Vect& profile, int& start, int& end);
// Where the profile climbs back to `fraction` of the way from the darkest level
// to the mean of each side (method 1). Also 0 when a side has no samples to average.
int findWidthByThreshold(const Cubyte1Vect& profile, double fraction, int& start, int& end);
// Steepest fall and rise around the darkest sample, accepted only when the
// capillary is darker on average than both sides; -1 otherwise (method 2).
int findWidthByContrast(const Cubyte1Vect& profile, int& start, int& end);

// The finder of a "capwidth"/"method" value: 0 and 3 edges, 1 threshold, 2 contrast; others give 0.
int findCapillaryWidth(int method, const Cubyte1Vect& profile, double fraction, int& start, int& end);
