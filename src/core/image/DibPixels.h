#pragma once
// The pixels of indexed bitmaps (1, 4 or 8 bits per pixel with a colour table,
// uncompressed or run-length encoded), and what their indices mean.
//
// A bitmap written by this program holds the grey levels themselves as indices,
// whatever display table it was saved with; another program's table may list
// its levels in any order, so its indices are looked up in the table.

#include "core/image/Dib.h"
#include "core/image/GreyConversion.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr uint32_t DibRle8 = 1;
inline constexpr uint32_t DibRle4 = 2;

// The indices of a bitmap of `rows` rows, top row first, width bytes per row.
// Uncompressed rows need `rows` padded rows in `data`; run-length data may end
// early (pixels not reached, and those skipped by its jumps, are index 0). False
// when the data is cut short inside a literal run.
bool unpackIndices(const BitmapInfoHeader& header, int rows, const uint8_t* data, size_t available,
                   std::vector<uint8_t>& indices);

// Whether a colour table (4 bytes an entry: blue, green, red, 0) is one of the
// display tables this program writes: palettes 0 to 9 or the stretched grey
// ramp, with or without entry 0 forced to black.
bool isOwnDisplayTable(const uint8_t* table, int64_t entries);

// The grey level of every index: grey entries give their level, coloured ones
// the weighted grey; indices beyond the table give 0.
std::array<uint8_t, 256> greyOfTable(const uint8_t* table, int64_t entries, const RgbWeights& weights);
