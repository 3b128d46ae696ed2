/*
 * Stores named magnifications as slot sections in the settings store and keeps the entry count and
 * the next slot under "settings". Adding writes a new slot and advances both values. Lookups and
 * removals turn a list index into a slot by scanning the valid flags in slot order. The default
 * calibration lives directly in "settings", and MagTableLine formats one entry for display.
 */
#include "core/analysis/document/MagTable.h"

#include "core/settings/SettingsStore.h"

#include <cstdio>
#include <ctime>

namespace {
std::string slotSection(int slot) {
    char name[16];
    // Slot 0 gives "mag0" and slot 12 gives "mag12"; %1i is a minimum width, not a maximum.
    std::snprintf(name, sizeof name, "mag%1i", slot);
    return name;
}

// The slot of valid entry `index`, or -1.
int findSlot(int index) {
    // The scan walks at most MAXMAGS slots. Example: with slots 0 and 2 valid and slot 1 removed,
    // index 1 gives slot 2.
    if (index < 0 || index >= MagTableCount() || index >= MAXMAGS) return -1;
    int seen = 0;
    for (int slot = 0; slot < MAXMAGS; ++slot) {
        if (settings().getInt(slotSection(slot).c_str(), "valid", 0) == 0) continue;
        if (seen++ == index) return slot;
    }
    return -1;
}
} // namespace

int MagTableCount() {
    return settings().getInt("settings", "nmags", 0);
}

void MagTableAdd(const Magnification& mag) {
    // New entries always take nextmag, so a removed slot is not filled again.
    const int slot = settings().getInt("settings", "nextmag", 0);
    const std::string section = slotSection(slot);
    settings().setDouble(section.c_str(), "magx", mag.x);
    settings().setDouble(section.c_str(), "magy", mag.y);
    settings().setString(section.c_str(), "magname", mag.name);
    settings().setInt(section.c_str(), "magdate", mag.date);
    settings().setInt(section.c_str(), "valid", 1);
    settings().setInt("settings", "nmags", MagTableCount() + 1);
    settings().setInt("settings", "nextmag", slot + 1);
}

bool MagTableGet(int index, Magnification& mag) {
    const int slot = findSlot(index);
    if (slot < 0) return false;
    const std::string section = slotSection(slot);
    // A missing key keeps the value mag already held.
    mag.x = settings().getDouble(section.c_str(), "magx", mag.x);
    mag.y = settings().getDouble(section.c_str(), "magy", mag.y);
    mag.name = settings().getString(section.c_str(), "magname", "no name");
    mag.date = settings().getInt(section.c_str(), "magdate", 0);
    return true;
}

bool MagTableRemove(int index) {
    const int slot = findSlot(index);
    if (slot < 0) return false;
    settings().setInt(slotSection(slot).c_str(), "valid", 0);
    // Only the valid flag is cleared; the slot's other keys stay in the store.
    settings().setInt("settings", "nmags", MagTableCount() - 1);
    return true;
}

Magnification MagDefaultGet(const Magnification& fallback) {
    Magnification mag;
    mag.x = settings().getDouble("settings", "magx", fallback.x);
    mag.y = settings().getDouble("settings", "magy", fallback.y);
    mag.name = settings().getString("settings", "magname", "default");
    mag.date = settings().getInt("settings", "magdate", 0);
    return mag;
}

void MagDefaultSet(const Magnification& mag) {
    settings().setDouble("settings", "magx", mag.x);
    settings().setDouble("settings", "magy", mag.y);
    settings().setString("settings", "magname", mag.name);
    settings().setInt("settings", "magdate", mag.date);
}

std::string MagTableLine(const Magnification& mag) {
    char date[128] = "";
    std::time_t t = mag.date;
    // The date uses the locale's %c format. It stays empty if localtime fails.
    if (std::tm* local = std::localtime(&t)) std::strftime(date, sizeof date, "%c", local);
    char line[256];
    // Both factors are printed with three decimals in width 8, and the name is left-aligned in 25
    // columns.
    std::snprintf(line, sizeof line, "%8.3f %8.3f %-25s %s", mag.x, mag.y, mag.name.c_str(), date);
    return line;
}
