/*
 * One process-wide flag, off until loadFocusMeasureEnabled copies the stored setting into it;
 * storing writes only the setting, not the flag.
 */
#include "core/analysis/filters/FocusMeasureSwitch.h"

#include "core/settings/SettingsStore.h"

bool& focusMeasureEnabled() {
    static bool enabled = false;
    return enabled;
}

bool storedFocusMeasureEnabled() {
    // Any nonzero stored value means on, and a missing key means off.
    return settings().getInt("focus", "enable", 0) != 0;
}

void loadFocusMeasureEnabled() {
    focusMeasureEnabled() = storedFocusMeasureEnabled();
}

void storeFocusMeasureEnabled(bool enabled) {
    settings().setInt("focus", "enable", enabled ? 1 : 0);
}
