#include "core/image/DibPixels.h"

#include "core/image/DisplayStretch.h"
#include "core/image/Palettes.h"

#include <algorithm>
#include <cstring>

namespace {
// Writes indices at (x, line), line counted from the bottom; places outside are dropped.
struct IndexSink {
    std::vector<uint8_t>& indices;
    int64_t width, rows;
    void put(int64_t x, int64_t line, uint8_t value) const {
        if (x >= 0 && x < width && line >= 0 && line < rows)
            indices[size_t((rows - 1 - line) * width + x)] = value;
    }
};

uint8_t nibble(const uint8_t* bytes, int64_t k) {
    return k % 2 == 0 ? uint8_t(bytes[k / 2] >> 4) : uint8_t(bytes[k / 2] & 0x0F);
}

bool unpackRunLength(int bits, const uint8_t* d, size_t n, const IndexSink& out) {
    int64_t x = 0, line = 0;
    size_t i = 0;
    while (i + 1 < n && line < out.rows) {
        const uint8_t count = d[i], value = d[i + 1];
        i += 2;
        if (count > 0) {
            // A run: one index, or two alternating ones in RLE4.
            for (int k = 0; k < count; ++k)
                out.put(x + k, line,
                        bits == 8 ? value : (k % 2 == 0 ? uint8_t(value >> 4) : uint8_t(value & 0x0F)));
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++line;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // jump right and up
            if (i + 2 > n) return true;
            x += d[i];
            line += d[i + 1];
            i += 2;
            break;
        default: { // literal indices, padded to a 16-bit boundary
            const size_t bytes = bits == 8 ? value : (size_t(value) + 1) / 2;
            if (i + bytes > n) return false;
            for (int k = 0; k < value; ++k)
                out.put(x + k, line, bits == 8 ? d[i + size_t(k)] : nibble(d + i, k));
            x += value;
            i += std::min(n - i, bytes + (bytes & 1));
            break;
        }
        }
    }
    return true;
}

bool sameEntries(const uint8_t* table, const ColourTable& palette, bool skipFirst) {
    static_assert(sizeof(PaletteEntry) == 4);
    const size_t first = skipFirst ? 1 : 0;
    return std::memcmp(table + 4 * first, palette.data() + first, 4 * (256 - first)) == 0;
}

bool greyEntry(const uint8_t* e) {
    return e[0] == e[1] && e[1] == e[2] && e[3] == 0;
}

// The stretched display ramp: three linear pieces 0 -> dark over 0..low-1,
// dark -> light over low..high-1 and light -> 255 over the rest, low < high,
// so dark and light are the levels at low and high themselves. The first piece
// depends on low alone and the last on high alone, so each is checked once.
bool isStretchedRamp(const uint8_t* table) {
    int level[256];
    for (int i = 0; i < 256; ++i) {
        if (!greyEntry(table + 4 * i)) return false;
        level[i] = table[4 * i];
    }
    // Entry 0 is never compared: it may be forced to black.
    auto fits = [&](const ColourTable& t, int from, int to) {
        for (int i = std::max(from, 1); i < to; ++i)
            if (t[size_t(i)].blue != level[i]) return false;
        return true;
    };
    bool lastFits[256] = {};
    for (int high = 1; high < 256; ++high)
        lastFits[high] = fits(stretchedRamp({0, high, 0}, 0, level[high]), high, 256);
    for (int low = 0; low < 255; ++low) {
        if (!fits(stretchedRamp({low, 255, 0}, level[low], 0), 0, low)) continue;
        // With low 0 the dark level sits in entry 0, which may be black instead.
        const int firstDark = low == 0 ? 0 : level[low], lastDark = low == 0 ? 255 : level[low];
        for (int high = low + 1; high < 256; ++high) {
            if (!lastFits[high]) continue;
            for (int dark = firstDark; dark <= lastDark; ++dark)
                if (fits(stretchedRamp({low, high, 0}, dark, level[high]), low, high)) return true;
        }
    }
    return false;
}
} // namespace

bool unpackIndices(const BitmapInfoHeader& header, int rows, const uint8_t* data, size_t available,
                   std::vector<uint8_t>& indices) {
    const int bits = header.bitCount;
    const int64_t width = header.width;
    indices.assign(size_t(width * rows), 0);
    const IndexSink sink{indices, width, rows};
    if (header.compression == DibRle8 || header.compression == DibRle4)
        return unpackRunLength(bits, data, available, sink);
    const int64_t rowSize = dibRowBytes(bits, header.width);
    if (rows > 0 && rowSize > int64_t(available) / rows) return false;
    for (int64_t y = 0; y < rows; ++y) {
        // Bottom-up unless the height is negative.
        const uint8_t* in = data + rowSize * (header.height > 0 ? rows - 1 - y : y);
        uint8_t* out = indices.data() + y * width;
        if (bits == 8) {
            std::memcpy(out, in, size_t(width));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            const int64_t bit = x * bits;
            out[x] = uint8_t((in[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1));
        }
    }
    return true;
}

bool isOwnDisplayTable(const uint8_t* table, int64_t entries) {
    if (entries != 256) return false;
    for (int number = 0; number < PaletteCount; ++number) {
        const ColourTable palette = buildPalette(number);
        // Entry 0 is the palette's own or black.
        const bool firstFits = std::memcmp(table, palette.data(), 4) == 0 ||
                               (table[0] == 0 && table[1] == 0 && table[2] == 0 && table[3] == 0);
        if (firstFits && sameEntries(table, palette, true)) return true;
    }
    return isStretchedRamp(table);
}

std::array<uint8_t, 256> greyOfTable(const uint8_t* table, int64_t entries, const RgbWeights& weights) {
    std::array<uint8_t, 256> grey{};
    for (int64_t i = 0; i < std::min<int64_t>(entries, 256); ++i) {
        const uint8_t* e = table + 4 * i;
        grey[size_t(i)] = e[0] == e[1] && e[1] == e[2] ? e[0] : weightedGrey(weights, e[2], e[1], e[0]);
    }
    return grey;
}
