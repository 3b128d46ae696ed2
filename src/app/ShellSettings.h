#pragma once
// The settings the shell reads at start-up and writes back at the end of the run.
// The recording folder lives with the current examination in AppState.

#include <cstdint>
#include <string>

struct DvxCalcs {
    int32_t cbvMethod = 0, minThreshold = 50, threshOfAv2 = 30, nOverThresh = 4, loCutOff = 10;
    int32_t noisefloorRC = 1, autonoise = 0, ped1 = 10, ped2 = 60, ped3 = 90, keepDop = 1, cutDopTop = 0;
    int32_t fftWindow = 0, fsLinkThreshold = 1;
    double fsThreshold = 0.5;
    int32_t numberOfChannels = 1; // read only
};

struct ShellSettings {
    DvxCalcs dvx;
    int32_t dvx1Address = 768; // read only
    int32_t direct2disc = 1;
    std::string baseName;
    int32_t triggerMovie = 0;
    int32_t expertMode = 1;
    int32_t showDb = 0; // read only
    int32_t fgMode = 0;
    // The display levels and the colour weights live with the image model
    // (displayAdjustment(), rgbWeights()); load() reads them there.
    int32_t dustMask = 0; // read only

    void load();
    // Writes back everything that is not read only.
    void save() const;
};
