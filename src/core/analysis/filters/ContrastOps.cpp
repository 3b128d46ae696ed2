/*
 * Point operations map each byte of a region on its own. mapBytes walks every row of the region's
 * byte plane. Operations that depend only on the input value first build a 256-entry table, so
 * each byte costs one lookup. Stretch reads the region once through RegionStats for its minimum
 * and maximum, then maps it. The slider helpers turn dialog positions into the gain and constant
 * that GainOffset takes.
 */
#include "core/analysis/filters/ContrastOps.h"

#include "core/image/RowDriver.h"

#include <algorithm>
#include <cmath>

namespace {

template <class Map> void mapBytes(CZRimage& region, Map&& map) {
    PlaneView all = allBytes(region);
    if (all.empty()) return;
    for (int y = 0; y < all.height; ++y) {
        uint8_t* row = all.row(y);
        for (int x = 0; x < all.width; ++x) row[x] = map(row[x]);
    }
}

// A table of the 256 results keeps the per-pixel cost one lookup.
template <class Map> void mapThroughTable(CZRimage& region, Map&& map) {
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = map(v);
    mapBytes(region, [&](uint8_t p) { return table[p]; });
}

uint8_t clampTruncate(double v) {
    if (!(v > 0)) return 0; // also NaN
    if (v >= 255) return 255;
    return uint8_t(v);
}

} // namespace

RegionStatistics RegionStats(const CZRimage& region) {
    RegionStatistics stats;
    PlaneView all = allBytes(region);
    if (all.empty()) return stats;
    uint8_t lo = 255, hi = 0;
    uint64_t sum = 0;
    for (int y = 0; y < all.height; ++y) {
        const uint8_t* row = all.row(y);
        uint32_t rowSum = 0;
        for (int x = 0; x < all.width; ++x) {
            rowSum += row[x];
            lo = std::min(lo, row[x]);
            hi = std::max(hi, row[x]);
        }
        sum += rowSum;
    }
    // The mean covers every byte of the region, so a colour image's channels are averaged
    // together. For a 2 x 2 region of 0, 10, 20 and 30 the mean is 60 / 4 = 15.
    stats.mean = double(sum) / (double(all.width) * all.height);
    stats.minimum = lo;
    stats.maximum = hi;
    return stats;
}

void Invert(CZRimage& region) {
    mapBytes(region, [](uint8_t p) { return uint8_t(255 - p); });
}

void Stretch(CZRimage& region) {
    RegionStatistics stats = RegionStats(region);
    int m = stats.minimum, top = stats.maximum;
    // top == 0 means every byte is 0, and m == top is a flat region, where the gain below would
    // divide by zero.
    if (top == 0 || m == top || (m == 0 && top == 255)) return;
    double g = 255.0 / (top - m);
    // With m = 50 and M = 150, g = 2.55, so p = 100 gives 255 - 127.5 = 127.5, truncated to 127.
    mapThroughTable(region, [&](int p) { return clampTruncate(p * g - m * g); });
}

void GainOffset(CZRimage& region, double gain, double offset) {
    mapThroughTable(region, [&](int p) { return clampTruncate(p * gain + offset); });
}

void Threshold(CZRimage& region, int level) {
    mapThroughTable(region, [&](int p) { return uint8_t(p > level ? 255 : 0); });
}

double contrastGainForSlider(int position) {
    // Position 20 gives 0.1 * 10^1 = 1.0, position 0 gives 10, and position 40 gives 0.1.
    return 0.1 * std::pow(10.0, (40 - position) * 0.05);
}

double brightnessOffsetForSlider(int position, double mean) {
    // For a mean of 100 the slider starts at 156, where this gives (256 - 156) - 100 = 0.
    return (256 - position) - mean;
}

int brightnessSliderStart(double mean) {
    return std::clamp(int(std::lround(256 - mean)), 0, 256);
}

// The constant keeps the mean fixed under the gain. With gain 2, mean 100 and brightness 0, c =
// -100, so p = 100 maps to 200 - 100 = 100.
double gainOffsetConstant(double gain, double mean, double brightness) {
    return (1 - gain) * mean + brightness;
}
