#pragma once
// TIFF picture files through libtiff.
//
// Read: 8 bits per sample only ("Not an 8 bit greylevel image!" otherwise);
// one sample per pixel is taken as it is, three (contiguous or in separate
// planes) are turned into grey with the colour weights.
// Written: one uncompressed strip, 8-bit grey (a Bayer mosaic as its raw grey
// values) or, for a colour image, 8-bit red, green, blue samples.

#include <string>

class CZRimage;

inline constexpr const char* NotEightBitMessage = "Not an 8 bit greylevel image!";

bool loadTiff(CZRimage& image, const std::string& path);
bool saveTiff(const CZRimage& image, const std::string& path);
