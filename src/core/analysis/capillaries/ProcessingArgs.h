#pragma once
// The capillary-processing parameters of the settings section "ProcessingArgs"
// and the minima parameters of the section "minima", with their defaults.
// Image documents share one set, reloaded when a document is created or opened;
// the apex keys are read afresh each time the apex filter runs.

#include <string>

struct ProcessingArgs {
    int uw1 = -7; // flattening box windows: negative low pass, positive high pass, 0 skipped
    int uw2 = 101;
    int w3 = 0;
    int w4 = 0;
    int umin = 200; // accepted blob sizes, in pixels
    int umax = 5000;
    int method = 1; // stored only
    int apexw = 29;
    double stddev = 0.7079664; // apex Gaussian width as a fraction of the kernel half-size
    double gpeak = 1000.0;
    double ggain = 2000.0;
    double apexfactor = 0.5;
    int apexoffset = 128;
    int tracewin = 100;

    // Every key from the settings store.
    static ProcessingArgs load();
};

// The run's shared set.
ProcessingArgs& processingArgs();
void loadProcessingArgs();
// Stores "uw1", "uw2", "w3", "w4", "umax" and "umin" (the processing dialog's values).
void storeProcessingArgs();

struct MinimaArgs {
    std::string threshold = "128";
    std::string tolerance = "50";
    std::string width = "50";
    std::string height = "50";

    static MinimaArgs load();
    void save() const;
};
