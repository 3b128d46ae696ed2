#pragma once
// The ".zrg" picture file: an image header followed by the stored rows, top row
// first, width * bytes-per-pixel bytes each without padding. The header is also
// the per-frame header of movie files.
//
// Header generations, little-endian 32-bit words:
//   first word -2: 36 bytes (marker, header size, frame number, field mode,
//                  width, height, x origin, y origin, colour set);
//   first word -1: 32 bytes, the same without the colour set (grey);
//   first word >= 0: 16 bytes of width, height, frame number, field mode.

#include <cstdint>
#include <cstdio>
#include <string>

class CZRimage;

struct ZrgHeader {
    int headerSize = 36;
    int frameNumber = 0;
    int fieldMode = 0;
    int width = 0;
    int height = 0;
    int xOrigin = 0;
    int yOrigin = 0;
    int colourSet = 0;

    static constexpr int CurrentSize = 36;
    int bytesPerPixel() const { return colourSet == 1 ? 3 : 1; }
    int64_t rowBytes() const { return int64_t(width) * bytesPerPixel(); }
    // Header and rows: the byte size of the whole image record.
    int64_t recordBytes() const { return headerSize + rowBytes() * height; }
};

// The bytes a header whose first word is `marker` takes, before the extension
// of a later version (36, 32 or 16); 0 when no header starts so.
size_t zrgHeaderBytes(int32_t marker);
// A header from its first bytes, of any generation; false when cut short or
// implausible.
bool decodeZrgHeader(const uint8_t* bytes, size_t available, ZrgHeader& header);
// Reads and checks a header at the file's position (left just after it).
bool readZrgHeader(std::FILE* file, ZrgHeader& header);
bool writeZrgHeader(std::FILE* file, const ZrgHeader& header);
ZrgHeader zrgHeaderOf(const CZRimage& image);

// Whole file (width or height below 1), or a rectangle of its rows into the
// image at (left, top), mapping field and frame rows.
bool loadZrg(CZRimage& image, const std::string& path, int left, int top, int width, int height);
// Whole image, or the part inside the frame rectangle of that size.
bool saveZrg(const CZRimage& image, const std::string& path, int left, int top, int width, int height);
