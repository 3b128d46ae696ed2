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
// Entries first..last-1 rise from `from` towards `to` by a constant step.
void ramp(ColourTable& table, int first, int last, double from, double to) {
    if (last <= first) return;
    double step = (to - from) / (last - first), value = from;
    for (int i = first; i < last; ++i, value += step) {
        uint8_t v = uint8_t(static_cast<int>(value));
        table[i] = {v, v, v, 0};
    }
}
} // namespace

ColourTable stretchedRamp(const StretchLimits& limits, int dark, int light) {
    ColourTable table = greyRamp();
    ramp(table, 0, limits.low, 0, dark);
    ramp(table, limits.low, limits.high, dark, light);
    // The last piece ends on 255 itself, so it runs over one entry more.
    if (limits.high < 255) {
        ramp(table, limits.high, 256, light, 255.0 + (255.0 - light) / (255 - limits.high));
    } else {
        uint8_t v = uint8_t(light);
        table[255] = {v, v, v, 0};
    }
    return table;
}
