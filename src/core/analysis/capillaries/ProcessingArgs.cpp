/*
 * Reads and writes the two parameter sections through the settings store, with each key falling
 * back to the member's default. The shared ProcessingArgs starts with the defaults and changes
 * through loadProcessingArgs or the reference processingArgs returns. storeProcessingArgs writes
 * part of it back.
 */
#include "core/analysis/capillaries/ProcessingArgs.h"

#include "core/settings/SettingsStore.h"

namespace {
constexpr const char* Section = "ProcessingArgs";
constexpr const char* MinimaSection = "minima";
} // namespace

ProcessingArgs ProcessingArgs::load() {
    const SettingsStore& s = settings();
    ProcessingArgs d;
    ProcessingArgs a;
    a.uw1 = s.getInt(Section, "uw1", d.uw1);
    a.uw2 = s.getInt(Section, "uw2", d.uw2);
    a.w3 = s.getInt(Section, "w3", d.w3);
    a.w4 = s.getInt(Section, "w4", d.w4);
    a.umin = s.getInt(Section, "umin", d.umin);
    a.umax = s.getInt(Section, "umax", d.umax);
    a.method = s.getInt(Section, "method", d.method);
    a.apexw = s.getInt(Section, "apexw", d.apexw);
    a.stddev = s.getDouble(Section, "stddev", d.stddev);
    a.gpeak = s.getDouble(Section, "gpeak", d.gpeak);
    a.ggain = s.getDouble(Section, "ggain", d.ggain);
    a.apexfactor = s.getDouble(Section, "apexfactor", d.apexfactor);
    a.apexoffset = s.getInt(Section, "apexoffset", d.apexoffset);
    a.tracewin = s.getInt(Section, "tracewin", d.tracewin);
    return a;
}

ProcessingArgs& processingArgs() {
    // This function-local static gives one set per run, built with the defaults on the first call.
    static ProcessingArgs shared;
    return shared;
}

void loadProcessingArgs() {
    processingArgs() = ProcessingArgs::load();
}

void storeProcessingArgs() {
    const SettingsStore& s = settings();
    const ProcessingArgs& a = processingArgs();
    s.setInt(Section, "uw1", a.uw1);
    s.setInt(Section, "uw2", a.uw2);
    s.setInt(Section, "w3", a.w3);
    s.setInt(Section, "w4", a.w4);
    // Only these six keys are written; the others keep whatever the store already holds.
    s.setInt(Section, "umax", a.umax);
    s.setInt(Section, "umin", a.umin);
}

// The minima values are kept as strings, read and written without conversion.
MinimaArgs MinimaArgs::load() {
    const SettingsStore& s = settings();
    MinimaArgs d;
    return {s.getString(MinimaSection, "threshold", d.threshold),
            s.getString(MinimaSection, "tolerance", d.tolerance),
            s.getString(MinimaSection, "width", d.width), s.getString(MinimaSection, "height", d.height)};
}

void MinimaArgs::save() const {
    const SettingsStore& s = settings();
    s.setString(MinimaSection, "threshold", threshold);
    s.setString(MinimaSection, "tolerance", tolerance);
    s.setString(MinimaSection, "width", width);
    s.setString(MinimaSection, "height", height);
}
