/*
 * Reads the shell's values from the settings file at start-up and writes them back. Fourteen
 * integer calculation settings share one table of section, key and member pointer, so load() and
 * save() walk the same list; the other values are read one by one. load() also loads the recording
 * folder into AppState and calls loadDisplayLevels and loadRgbWeights. save() skips the values
 * marked read only.
 */
#include "app/ShellSettings.h"

#include "core/db/AppState.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"
#include "core/settings/SettingsStore.h"

namespace {
struct IntKey {
    const char* section;
    const char* key;
    // A pointer to a DvxCalcs member, so one table entry serves both reading and writing the same
    // field.
    int32_t DvxCalcs::*member;
};

const IntKey dvxKeys[] = {
    {"DVXcalcs", "cbvMethod", &DvxCalcs::cbvMethod},
    {"DVXcalcs", "minThreshold", &DvxCalcs::minThreshold},
    {"DVXcalcs", "threshOfAv2", &DvxCalcs::threshOfAv2},
    {"DVXcalcs", "nOverThresh", &DvxCalcs::nOverThresh},
    {"DVXcalcs", "LoCutOff", &DvxCalcs::loCutOff},
    {"DVXcalcs", "noisefloorRC", &DvxCalcs::noisefloorRC},
    {"DVXcalcs", "autonoise", &DvxCalcs::autonoise},
    {"DVXcalcs", "ped1", &DvxCalcs::ped1},
    {"DVXcalcs", "ped2", &DvxCalcs::ped2},
    {"DVXcalcs", "ped3", &DvxCalcs::ped3},
    {"DVXcalcs", "keepDop", &DvxCalcs::keepDop},
    {"DVXcalcs", "cutDopTop", &DvxCalcs::cutDopTop},
    {"DVXcalcs", "FFTwindow", &DvxCalcs::fftWindow},
    {"DVXcalcs", "FSlinkthreshold", &DvxCalcs::fsLinkThreshold},
};
} // namespace

void ShellSettings::load() {
    SettingsStore& s = settings();
    // The member's current value is the default, so a missing key keeps the struct's initialiser.
    for (const IntKey& k : dvxKeys) dvx.*k.member = s.getInt(k.section, k.key, dvx.*k.member);
    dvx.fsThreshold = s.getDouble("DVXcalcs", "FSthreshold", 0.5);
    dvx.numberOfChannels = s.getInt("DVXcalcs", "numberofchannels", 1);
    // Only the low 16 bits are kept: a stored 0x10300 becomes 0x300, which is 768.
    dvx1Address = s.getInt("dvx1", "address", 768) & 0xffff;
    direct2disc = s.getInt("Dynamic settings", "direct2disc", 1);
    loadRecordDir(appState());
    baseName = s.getString("directories", "basename", "");
    triggerMovie = s.getInt("Dynamic settings", "triggermovie", 0);
    expertMode = s.getInt("Settings", "expertmode", 1);
    showDb = s.getInt("Settings", "showdb", 0);
    fgMode = s.getInt("Settings", "fgmode", 0);
    loadDisplayLevels();
    loadRgbWeights();
    dustMask = s.getInt("settings", "dustmask", 0);
}

void ShellSettings::save() const {
    SettingsStore& s = settings();
    for (const IntKey& k : dvxKeys) s.setInt(k.section, k.key, dvx.*k.member);
    s.setDouble("DVXcalcs", "FSthreshold", dvx.fsThreshold);
    s.setInt("Dynamic settings", "direct2disc", direct2disc);
    // The recording folder is written from AppState, where load() placed it.
    s.setString("directories", "recorddir", appState().recordDir);
    s.setString("directories", "basename", baseName);
    s.setInt("Dynamic settings", "triggermovie", triggerMovie);
    s.setInt("Settings", "expertmode", expertMode);
    s.setInt("Settings", "fgmode", fgMode);
    storeDisplayLevels();
}
