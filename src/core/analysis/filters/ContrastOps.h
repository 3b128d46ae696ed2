#pragma once
// Point operations on the pixels of a region: negative, linear stretch,
// gain and offset, simple threshold, and the region statistics they use.
//
// `region` is an image or a child view; every byte of its rows is one sample,
// so a colour image is changed in all three channels with one mapping, taken
// from the statistics of all its bytes. Results are truncated toward zero and
// clamped to 0..255.

#include "core/image/CZRimage.h"

#include <cstdint>

struct RegionStatistics {
    double mean = 0; // 0 for an empty region
    uint8_t minimum = 0;
    uint8_t maximum = 0;
};

RegionStatistics RegionStats(const CZRimage& region);

// p -> 255 - p.
void Invert(CZRimage& region);
// Linear stretch of the region's minimum m and maximum M to 0..255:
// p -> clamp(trunc(p * g - m * g)) with g = 255 / (M - m). Nothing changes when
// M is 0, when m equals M, or when the region already spans 0 to 255.
void Stretch(CZRimage& region);
// p -> clamp(trunc(p * gain + offset)).
void GainOffset(CZRimage& region, double gain, double offset);
// p -> 255 when p > level, else 0.
void Threshold(CZRimage& region, int level);

// Brightness and contrast about the region mean: the gain of slider position
// 0..40 (20 gives 1.0) and the constant c = (1 - g) * mean + b that GainOffset
// is given, b the brightness offset of slider position 0..256. The brightness
// slider starts at the position nearest to b = 0, and b is exactly 0 until it
// moves, so an untouched dialog changes nothing.
double contrastGainForSlider(int position);
double brightnessOffsetForSlider(int position, double mean);
int brightnessSliderStart(double mean);
double gainOffsetConstant(double gain, double mean, double brightness);
