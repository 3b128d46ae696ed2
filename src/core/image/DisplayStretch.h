#pragma once
// The automatic display stretch of grey images on palette 0: a grey ramp bent
// so that the bulk of the histogram around its peak spans the dark to light
// display levels.

#include "core/image/Palettes.h"

#include <array>
#include <cstdint>

class CZRimage;

// Shared by all image views: on/off and the two display levels.
struct DisplayAdjustment {
    bool on = true;
    int dark = 70;
    int light = 230;
};
DisplayAdjustment& displayAdjustment();
// "Settings"/"adjustpaldark" and "adjustpallight", read as doubles and truncated.
void loadDisplayLevels();
void storeDisplayLevels();

struct StretchLimits {
    int low = 0;
    int high = 255;
    int peak = 128;
};

// The sampled, smoothed histogram of the image and the limits found in it.
StretchLimits findStretchLimits(const CZRimage& image);
// The bent ramp for those limits.
ColourTable stretchedRamp(const StretchLimits& limits, int dark, int light);
