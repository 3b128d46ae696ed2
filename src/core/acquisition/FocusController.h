#pragma once
// The focus controller's settings (section "autofocuscontrol") and its
// golden-section searcher. The cameras have no focus drive, so nothing moves
// a lens; the settings are kept and stored for when one does.

#include "core/acquisition/GoldenSearch.h"

class FocusController {
public:
    void loadSettings();
    void saveSettings() const;
    // A new search over the whole drive range.
    void reset();

    bool on = true;
    int minStep = 0;
    int maxStep = 4096;
    double gain = 1.0;
    int gap = 30;
    int threshold = 1;
    int method = 2;
    double hysteresis = 0.9;
    int minRange = 500;
    double box = 0.5;
    double focusnessThreshold = 4.0;
    int refocusDelay = 30;
    int refocusStep = 8000;

    double value = 100.0; // the working value of a search
    int step = 0;
    GoldenSearch search{500};
};

FocusController& focusController();
