#include "core/analysis/filters/FocusMeasureSwitch.h"

#include "core/settings/SettingsStore.h"

bool& focusMeasureEnabled() {
    static bool enabled = false;
    return enabled;
}

void loadFocusMeasureEnabled() {
    focusMeasureEnabled() = settings().getInt("focus", "enable", 0) != 0;
}
