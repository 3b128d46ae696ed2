#pragma once
// The focus-measure display switch ("focus"/"enable"), shared by every image
// document of the run and reloaded when one is created or opened.

bool& focusMeasureEnabled();
void loadFocusMeasureEnabled();
// The stored switch, and storing it: documents created or opened from then on take it.
bool storedFocusMeasureEnabled();
void storeFocusMeasureEnabled(bool enabled);
