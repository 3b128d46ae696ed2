/*
 * Keeps one process-wide FocusController and moves its parameters to and from the settings section
 * "autofocuscontrol", using the same key for loading and saving each field. loadSettings also
 * hands minRange to the golden-section searcher as its tolerance. reset starts a new search over
 * -32512..32512 with the working value back at 100 and the step at minStep. Nothing here moves
 * hardware.
 */
#include "core/acquisition/FocusController.h"

#include "core/settings/SettingsStore.h"

namespace {
constexpr const char* Section = "autofocuscontrol";
} // namespace

FocusController& focusController() {
    static FocusController controller;
    return controller;
}

void FocusController::loadSettings() {
    const SettingsStore& s = settings();
    on = s.getInt(Section, "focuson", 1) != 0;
    minStep = s.getInt(Section, "minstep", 0);
    maxStep = s.getInt(Section, "maxstep", 4096);
    // gain is a double but is read as an integer.
    gain = s.getInt(Section, "focusgain", 1);
    gap = s.getInt(Section, "focusgap", 30);
    threshold = s.getInt(Section, "focusthreshold", 1);
    method = s.getInt(Section, "fmethod", 2);
    hysteresis = s.getDouble(Section, "fhyst", 0.9);
    minRange = s.getInt(Section, "fminrange", 500);
    box = s.getDouble(Section, "ROI", 0.5);
    focusnessThreshold = s.getDouble(Section, "focusnessthreshold", 4.0);
    refocusDelay = s.getInt(Section, "refocusn", 30);
    refocusStep = s.getInt(Section, "refocusstep", 8000);
    // Keeps the searcher's tolerance in step with the minRange just loaded.
    search.setTolerance(minRange);
}

void FocusController::saveSettings() const {
    const SettingsStore& s = settings();
    s.setInt(Section, "focuson", on ? 1 : 0);
    s.setInt(Section, "minstep", minStep);
    s.setInt(Section, "maxstep", maxStep);
    s.setInt(Section, "focusgain", int(gain));
    // Saved truncated to an integer, so a gain of 1.7 set in code is stored as 1.
    s.setInt(Section, "focusgap", gap);
    s.setInt(Section, "focusthreshold", threshold);
    s.setInt(Section, "fmethod", method);
    s.setDouble(Section, "fhyst", hysteresis);
    s.setInt(Section, "fminrange", minRange);
    s.setDouble(Section, "ROI", box);
    s.setDouble(Section, "focusnessthreshold", focusnessThreshold);
    s.setInt(Section, "refocusn", refocusDelay);
    s.setInt(Section, "refocusstep", refocusStep);
}

void FocusController::reset() {
    // The tolerance is set before init so the new search uses the current minRange.
    search.setTolerance(minRange);
    search.init(-32512, 32512);
    value = 100.0;
    step = minStep;
}
