#pragma once
// Raw 10-bit frame sequences (an external imaging device's export): a text
// header in the XML-like tag syntax with "WIDTH", "HEIGHT", "NUMBER_OF_FRAMES"
// and "MAGNIFICATION", and beside it the frames in a file of the same name with
// the extension ".raw", each width * height 16-bit little-endian samples.
// The frames themselves are read by CZRMovie::importRaw.

#include <string>

struct RawImportHeader {
    int width = 640;
    int height = 480;
    int frames = 0; // 0: as many as the raw file holds
    double magnification = 0;
    std::string rawPath; // the header's name with the extension ".raw"
};

// Missing keys (or a header without the XML declaration) keep the defaults.
RawImportHeader readRawImportHeader(const std::string& headerPath);
