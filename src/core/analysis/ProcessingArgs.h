#pragma once
// The capillary-processing parameters of the settings section "ProcessingArgs"
// and the minima parameters of the section "minima", with their defaults.

#include <string>

struct ProcessingArgs {
    int uw1 = -7;  // flattening box windows: negative low pass, positive high pass, 0 skipped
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

    static ProcessingArgs load();
    void save() const;
};

struct MinimaArgs {
    std::string threshold = "128";
    std::string tolerance = "50";
    std::string width = "50";
    std::string height = "50";

    static MinimaArgs load();
    void save() const;
};
