#pragma once
// The ten display colour tables of 8-bit grey images, 256 entries of blue,
// green, red and a zero byte each (the layout of a bitmap colour table).
//
// 0 grey ramp, 1 blue-green-red colour scale, 2 red, 3 green, 4 blue ramps,
// 5 multicolour cycle, 6..9 grey with every level that has the bit 2, 4, 8 or
// 16 set tinted red.

#include <array>
#include <cstdint>

struct PaletteEntry {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    bool operator==(const PaletteEntry&) const = default;
};

using ColourTable = std::array<PaletteEntry, 256>;

inline constexpr int PaletteCount = 10;

// Numbers outside 0..9 wrap: below 0 to 9, above 9 to 0.
int wrapPaletteNumber(int number);

ColourTable buildPalette(int number);
ColourTable greyRamp();
