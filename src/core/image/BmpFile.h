#pragma once
// Windows bitmap files: a 14-byte file header, then a packed bitmap (info
// header, colour table, rows padded to 4 bytes). Read through fromDIB with the
// colour kept; written top-down as 8-bit grey with the display palette or as
// 24-bit colour (a Bayer mosaic is demosaiced first).

#include <string>

class CZRimage;

bool loadBmp(CZRimage& image, const std::string& path);
bool saveBmp(const CZRimage& image, const std::string& path);
