#include "core/image/DisplayStretch.h"

#include "core/image/CZRimage.h"
#include "core/settings/SettingsStore.h"

DisplayAdjustment& displayAdjustment() {
    static DisplayAdjustment adjustment;
    return adjustment;
}

void loadDisplayLevels() {
    DisplayAdjustment& a = displayAdjustment();
    // Levels outside a byte would wrap the colour table.
    auto level = [](double value) { return value > 0 ? (value < 255 ? static_cast<int>(value) : 255) : 0; };
    a.dark = level(settings().getDouble("Settings", "adjustpaldark", 70));
    a.light = level(settings().getDouble("Settings", "adjustpallight", 230));
}

void storeDisplayLevels() {
    settings().setInt("Settings", "adjustpaldark", displayAdjustment().dark);
    settings().setInt("Settings", "adjustpallight", displayAdjustment().light);
}

StretchLimits findStretchLimits(const CZRimage& image) {
    std::array<long long, 256> histogram{};
    int every = image.height / 33;
    if (every > 0 && image.data) {
        for (int y = every; y < image.height; y += every) {
            const uint8_t* row = image.row(y);
            for (int x = 0; x < image.width; ++x) ++histogram[row[x * image.bytesPerPixel]];
        }
    }
    // Running average of weight 1/8, stored back truncated.
    long long smooth = 0;
    for (int i = 1; i <= 254; ++i) {
        smooth = static_cast<long long>(smooth + (histogram[i] - smooth) * 0.125);
        histogram[i] = smooth;
    }
    StretchLimits limits;
    long long best = 0;
    for (int i = 1; i <= 254; ++i) {
        if (histogram[i] > best) {
            best = histogram[i];
            limits.peak = i;
        }
    }
    long long threshold = best / 10;
    limits.high = 255;
    for (int i = limits.peak; i < 255; ++i) {
        if (histogram[i] < threshold) {
            limits.high = i;
            break;
        }
    }
    limits.low = 0;
    for (int i = limits.peak; i > 1; --i) {
        if (histogram[i] < threshold) {
            limits.low = i;
            break;
        }
    }
    return limits;
}

namespace {
// Entries first..last-1 rise from `from` by (to - from) / steps per entry,
// truncated; whole-number arithmetic keeps the exact values, so the piece
// ending on 255 reaches it.
void ramp(ColourTable& table, int first, int last, int from, int to, int steps) {
    for (int i = 0; i < last - first; ++i) {
        long long rise = static_cast<long long>(to - from) * i, step = 0;
        if (steps > 0) step = rise >= 0 ? rise / steps : -((-rise + steps - 1) / steps);
        uint8_t v = uint8_t(from + step);
        table[first + i] = {v, v, v, 0};
    }
}
} // namespace

ColourTable stretchedRamp(const StretchLimits& limits, int dark, int light) {
    ColourTable table = greyRamp();
    ramp(table, 0, limits.low, 0, dark, limits.low);
    ramp(table, limits.low, limits.high, dark, light, limits.high - limits.low);
    // The last piece ends on 255 itself: one entry more than its steps.
    ramp(table, limits.high, 256, light, 255, 255 - limits.high);
    return table;
}
