#pragma once
// The rms map of image B against image A: how well a central block of B fits A
// at every shift. The map is (A width / 2, rounded down to even) wide and
// 2 x trunc(A height / 4) high; B's block of the map's size at
// (A width / 4, A height / 4) is compared with A's block at each (x, y) of the
// map, and the map pixel is min(trunc(4 x sqrt(mean squared difference)), 255).
// So (A width / 4, A height / 4) means no movement.

class CZRimage;
class CZRMovie;

struct AmcRmsFigures {
    double average = 0, minimum = 0, maximum = 0; // of the map's pixels
};

// False when B is smaller than A or of another kind; an A too small for a map
// gives an empty map and zero figures.
bool amcRmsMap(const CZRimage& a, const CZRimage& b, CZRimage& map, AmcRmsFigures& figures);

// "Correlate": frames `first` and `second` binned `bins` times (2 x 2 means), and the
// rms map of the second against the first.
bool amcCorrelate(CZRMovie& movie, int first, int second, int bins, CZRimage& map);
