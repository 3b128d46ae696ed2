/*
 * Builds the display colour tables by formula. Each builder fills 256 entries, the grey ramp
 * serves both as palette 0 and as the base the contour tables tint, and buildPalette picks a
 * builder by its wrapped number.
 */
#include "core/image/Palettes.h"

namespace {
PaletteEntry bgr(int blue, int green, int red) {
    return {uint8_t(blue), uint8_t(green), uint8_t(red), 0};
}

ColourTable colourScale() {
    ColourTable t{};
    // Index 0 is blue 255, 128 is green 255, and 255 is green 1 with red 254.
    for (int i = 0; i < 128; ++i) t[i] = bgr(255 - 2 * i, 2 * i, 0);
    for (int j = 0; j < 128; ++j) t[128 + j] = bgr(0, 255 - 2 * j, 2 * j);
    return t;
}

ColourTable singleChannelRamp(int channel) {
    ColourTable t{};
    for (int i = 0; i < 256; ++i)
        t[i] = bgr(channel == 0 ? i : 0, channel == 1 ? i : 0, channel == 2 ? i : 0);
    return t;
}

ColourTable multicolour() {
    ColourTable t{};
    for (int cycle = 0; cycle < 4; ++cycle) {
        for (int step = 0; step < 16; ++step) {
            // Four cycles of 64 entries, each made of four 16-entry fades: blue to green, green to
            // red, red to green, green to blue. Index 70 is cycle 1, step 6, k 96, which gives
            // blue 159 and green 96.
            int k = step * 16, base = cycle * 64 + step;
            t[base] = bgr(255 - k, k, 0);
            t[base + 16] = bgr(0, 255 - k, k);
            t[base + 32] = bgr(0, k, 255 - k);
            t[base + 48] = bgr(k, 255 - k, 0);
        }
    }
    return t;
}

ColourTable contour(int bit) {
    ColourTable t = greyRamp();
    for (int i = 0; i < 256; ++i)
        if (i & bit) t[i] = bgr(i * 3 / 4, i * 3 / 4, i);
    return t;
}
} // namespace

int wrapPaletteNumber(int number) {
    if (number < 0) return PaletteCount - 1;
    if (number >= PaletteCount) return 0;
    return number;
}

ColourTable greyRamp() {
    ColourTable t{};
    for (int i = 0; i < 256; ++i) t[i] = bgr(i, i, i);
    return t;
}

ColourTable buildPalette(int number) {
    switch (wrapPaletteNumber(number)) {
    case 1:
        return colourScale();
    case 2:
        return singleChannelRamp(2);
    case 3:
        return singleChannelRamp(1);
    case 4:
        return singleChannelRamp(0);
    case 5:
        return multicolour();
    case 6:
        return contour(2);
    case 7:
        return contour(4);
    case 8:
        return contour(8);
    case 9:
        return contour(16);
    default:
        return greyRamp();
    }
}
