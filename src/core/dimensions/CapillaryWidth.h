#pragma once
// Capillary width from a line drawn across a capillary: the grey-level profile
// along the line, one of the profile width finders, and the width in units.

#include "core/charts/TypedVectors.h"
#include "core/dimensions/CDim.h"

#include <functional>

class CZRimage;

// The grey level at frame pixel (x, y), or -1 outside the picture.
using PixelSource = std::function<int(int x, int y)>;
PixelSource imagePixels(const CZRimage& image);

// One sample per pixel of path length from the first point to the last (both
// ends included); a line wider than one pixel averages `width` pixels across
// the path at each sample. Pixels outside the picture are left out of the
// average (a sample with none is 0). False when the line has fewer than two points.
bool sampleProfile(const CDim& line, const PixelSource& pixel, Cubyte1Vect& profile);

struct CapillaryWidthSettings {
    int method = 2;        // "capwidth"/"method": 0 and 3 edges, 1 threshold, 2 contrast-checked edges
    double fraction = 0.9; // "capwidth"/"pointonrise": of the climb back to the side level
};
CapillaryWidthSettings readCapillaryWidthSettings();
void storeCapillaryWidthSettings(const CapillaryWidthSettings& settings);

struct CapillaryWidth {
    double width = -1.0;    // in units; -1 when nothing was found
    int samples = 0;        // the finder's width in profile samples
    int start = 0, end = 0; // the capillary's edge samples in the profile
    Cubyte1Vect profile;
};

// Measures without asking: the finder's width w in samples becomes
// w / Length(1, 1) x Length(sx, sy); a width of 0 or less gives -1.
CapillaryWidth measureCapillaryWidth(const CDim& line, const PixelSource& pixel, double sx, double sy,
                                     const CapillaryWidthSettings& settings);

// An accepted width ("w=" and `widthText`) becomes the line's label when it
// has none; a label the user gave the line stays.
void noteAcceptedWidth(CDim& line, const std::string& widthText);
