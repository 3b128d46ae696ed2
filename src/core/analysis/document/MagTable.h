#pragma once
// Named calibrations (magnifications), kept in the settings store rather than
// in documents: "settings"/"nmags" counts the valid entries, "settings"/"nextmag"
// is the next free slot, and slot n lives in section "mag<n>". Slots are never
// reused; a removed entry is only marked invalid.

#include <cstdint>
#include <string>

struct Magnification {
    double x = 1.0;
    double y = 1.0;
    std::string name;
    int32_t date = 0; // time_t seconds
};

inline constexpr int MAXMAGS = 500;

int MagTableCount();
void MagTableAdd(const Magnification& mag);
// Entry `index` counts valid slots only, in slot order. False, with `mag`
// unchanged, when there is no such entry.
bool MagTableGet(int index, Magnification& mag);
bool MagTableRemove(int index);

// The default calibration of new documents ("settings" "magx", "magy", "magname", "magdate").
Magnification MagDefaultGet(const Magnification& fallback);
void MagDefaultSet(const Magnification& mag);

// One line of the magnification dialog's list: "%8.3f %8.3f %-25s %s".
std::string MagTableLine(const Magnification& mag);
