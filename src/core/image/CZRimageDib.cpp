// CZRimage to and from device-independent bitmaps, and the cached display header.

#include "core/image/CZRimage.h"
#include "core/image/Dib.h"
#include "core/image/DibPixels.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"
#include "core/image/Palettes.h"
#include "core/shell/Log.h"

#include <bit>
#include <climits>
#include <cstring>

namespace {
// Picks the 256-entry table for a grey display. With palette 0, a grey image and the shared
// adjustment on, it is a ramp stretched between the histogram limits and the dark and light
// levels. Otherwise it is the numbered palette. adjusted reports which one was used. blackZero
// then forces entry 0 to black in either case.
ColourTable displayTable(const CZRimage& image, bool& adjusted) {
    adjusted = false;
    ColourTable table;
    const DisplayAdjustment& adjustment = displayAdjustment();
    if (image.palette == 0 && image.colourSet == ColourSet::Grey && adjustment.on) {
        table = stretchedRamp(findStretchLimits(image), adjustment.dark, adjustment.light);
        adjusted = true;
    } else {
        table = buildPalette(image.palette);
    }
    if (image.blackZero) table[0] = {0, 0, 0, 0};
    return table;
}

// Builds only the header, plus the colour table for grey images; no pixel bytes follow. The height
// is negated so rows read top-down. sizeImage counts padded rows: width 10 at 24 bits gives (240 +
// 31) / 32 * 4 = 32 bytes a row. Colour images use 24 bits and carry no table.
std::vector<uint8_t> buildDib(const CZRimage& image, bool& adjusted) {
    bool grey = image.colourSet == ColourSet::Grey;
    BitmapInfoHeader header;
    header.width = image.width;
    header.height = -image.height;
    header.bitCount = grey ? 8 : 24;
    header.sizeImage = uint32_t(dibRowBytes(header.bitCount, image.width) * image.height);
    header.clrUsed = grey ? 256 : 0;
    std::vector<uint8_t> dib(BitmapInfoHeader::Bytes + (grey ? 256 * 4 : 0));
    header.encode(dib.data());
    adjusted = false;
    if (grey) {
        ColourTable table = displayTable(image, adjusted);
        std::memcpy(dib.data() + BitmapInfoHeader::Bytes, table.data(), 256 * 4);
    }
    return dib;
}

// One colour channel of a 16- or 32-bit pixel, scaled so the mask's full value is 255.
struct MaskedChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    // The shift is the number of trailing zero bits, and max is the mask moved down to bit 0. A
    // zero mask leaves max at 0, so that channel always reads 0.
    explicit MaskedChannel(uint32_t m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    // Scales to 0..255 with rounding. For mask 0x7C00 the shift is 10 and max is 31, so a field
    // value of 16 gives (16 * 255 + 15) / 31 = 132.
    uint8_t operator()(uint32_t pixel) const {
        if (!max) return 0;
        uint64_t v = (pixel & mask) >> shift;
        return uint8_t((v * 255 + max / 2) / max);
    }
};
} // namespace

// Builds a fresh header on every call, leaving the cache and paletteAdjusted untouched.
std::vector<uint8_t> CZRimage::toDIB() const {
    bool adjusted = false;
    return buildDib(*this, adjusted);
}

// Built once and kept in dib_ until dropDib empties it. paletteAdjusted records whether that build
// used the stretched ramp.
const std::vector<uint8_t>& CZRimage::dibHeader() {
    if (dib_.empty()) {
        bool adjusted = false;
        dib_ = buildDib(*this, adjusted);
        paletteAdjusted = adjusted ? 1 : 0;
    }
    return dib_;
}

// Passing -1 keeps the palette but forces a rebuild. Any other number is wrapped, and an unchanged
// result returns without rebuilding.
int CZRimage::setPalette(int number) {
    if (number != -1) {
        number = wrapPaletteNumber(number);
        if (number == palette) return palette;
        palette = number;
    }
    dropDib();
    dibHeader();
    return palette;
}

// Always rebuilds, even when the value is unchanged.
void CZRimage::setBlackZero(bool on) {
    blackZero = on ? 1 : 0;
    dropDib();
    dibHeader();
}

// Reads a packed bitmap: header, optional masks, colour table, pixels. Every check and the index
// decoding come before any member changes, and colourSet is put back if resizedata fails.
// keepColour matters only above 8 bits. A Bayer image stays Bayer and then accepts only 8-bit
// data.
bool CZRimage::fromDIB(const uint8_t* packed, size_t size, bool keepColour) {
    BitmapInfoHeader header;
    if (!packed || !header.decode(packed, size)) return false;
    int bits = header.bitCount;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    const bool runLength =
        (header.compression == DibRle8 && bits == 8) || (header.compression == DibRle4 && bits == 4);
    bool masked = bits == 16 || (bits == 32 && header.compression == BitmapInfoHeader::BitFields);
    // INT_MIN is refused because negating it below would overflow.
    if ((!indexed && bits != 16 && bits != 24 && bits != 32) || header.width <= 0 || header.height == 0 ||
        header.height == INT_MIN)
        return false; // an empty bitmap holds no picture
    // Only Rgb, run-length of the matching depth, or BitFields at 16 or 32 bits get past here.
    if (header.compression != BitmapInfoHeader::Rgb && !runLength &&
        !(header.compression == BitmapInfoHeader::BitFields && (bits == 16 || bits == 32)))
        return false;
    // Run-length bitmaps are stored bottom-up only.
    if (runLength && header.height < 0) return false;
    int rows = header.height < 0 ? -header.height : header.height;
    // Without clrUsed, indexed formats get 2^bits entries and the others none; 4 bits gives 16
    // entries, or 64 table bytes.
    int64_t colours = header.clrUsed ? int64_t(header.clrUsed) : (bits <= 8 ? int64_t(1) << bits : 0);
    if (colours > 256) return false;

    // Colour masks: inside a longer header, or three words after the 40-byte one.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    // Default masks when none are given: 5-5-5 for 16 bits and 8-8-8 for 32.
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    int64_t offset = header.size;
    // Masks always sit at byte 40. Only a 40-byte header needs the offset moved past them; a
    // longer header already covers them.
    if (header.compression == BitmapInfoHeader::BitFields) {
        const uint8_t* at = packed + BitmapInfoHeader::Bytes;
        if (header.size == BitmapInfoHeader::Bytes) {
            if (size < BitmapInfoHeader::Bytes + 12) return false;
            offset += 12;
        } else if (header.size < BitmapInfoHeader::Bytes + 12) {
            return false;
        }
        for (int i = 0; i < 3; ++i) masks[i] = getLe32(at + 4 * i);
    }
    const uint8_t* table = packed + offset;
    offset += colours * 4;
    int64_t rowSize = dibRowBytes(bits, header.width);
    if (offset > int64_t(size)) return false;
    const int64_t pixelBytes = int64_t(size) - offset;
    // Divides instead of multiplying, so rowSize * rows cannot overflow.
    if (!runLength && rows > 0 && rowSize > pixelBytes / rows) return false;
    // A run-length stream can describe far more pixels than it holds, but not
    // without limit: no real bitmap packs more than this many pixels per byte.
    constexpr int64_t MaxPixelsPerRunLengthByte = 4096;
    if (runLength && int64_t(header.width) * rows > pixelBytes * MaxPixelsPerRunLengthByte) return false;

    // 16, 24 and 32-bit data becomes colour only when keepColour is set; indexed data always
    // becomes grey or Bayer.
    int target = colourSet == ColourSet::Bayer ? ColourSet::Bayer
                 : keepColour && bits > 8      ? ColourSet::Colour
                                               : ColourSet::Grey;
    if (target == ColourSet::Bayer && bits != 8) {
        logPrintf("BAYER can olny read 8bit colour!!!\n");
        return false;
    }
    // Indices are decoded aside first, so that a damaged stream changes nothing.
    std::vector<uint8_t> indices;
    if (indexed && !unpackIndices(header, rows, packed + offset, size_t(pixelBytes), indices)) return false;
    int oldSet = colourSet;
    colourSet = target;
    if (!resizedata(header.width, rows, target == ColourSet::Colour ? 3 : 1)) {
        colourSet = oldSet;
        return false;
    }
    frameNumber = 0;
    fieldMode = FieldMode::Frame;
    xOrigin = yOrigin = 0;

    if (indexed) {
        // Our own bitmaps (and a raw mosaic) hold the levels as indices; another
        // program's indices mean what its table says.
        const bool levels = target == ColourSet::Bayer || isOwnDisplayTable(table, colours);
        const std::array<uint8_t, 256> grey =
            levels ? std::array<uint8_t, 256>{} : greyOfTable(table, colours, rgbWeights());
        // width and height here are the values resizedata has just set from the header.
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = indices.data() + size_t(y) * size_t(width);
            uint8_t* out = row(y);
            if (levels)
                std::memcpy(out, in, size_t(width));
            else
                for (int x = 0; x < width; ++x) out[x] = grey[in[x]];
        }
        // Empties the cache so the next dibHeader call rebuilds it for the new pixels.
        dropDib();
        return true;
    }

    GreyConverter converter(rgbWeights());
    MaskedChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    std::vector<uint8_t> unpacked(masked ? size_t(width) * 3 : 0);
    const uint8_t* pixels = packed + offset;
    for (int y = 0; y < height; ++y) {
        // Maps bottom-up storage: with 3 rows, output row 0 reads stored row 2.
        const uint8_t* in = pixels + rowSize * (header.height > 0 ? rows - 1 - y : y);
        uint8_t* out = row(y);
        if (masked) {
            // Unpack to blue, green, red first; then the byte paths below apply.
            for (int x = 0; x < width; ++x) {
                uint32_t p = bits == 16 ? getLe16(in + 2 * x) : getLe32(in + 4 * x);
                unpacked[3 * x] = blue(p);
                unpacked[3 * x + 1] = green(p);
                unpacked[3 * x + 2] = red(p);
            }
        }
        const uint8_t* source = masked ? unpacked.data() : in;
        // Step 3 for 24 bits and 4 for 32-bit Rgb. A colour target then copies 3 of every 4 bytes,
        // dropping the fourth.
        int step = masked ? 3 : bits / 8;
        if (target == ColourSet::Grey) {
            converter.convertBgr(source, step, out, width);
        } else if (step == 3) {
            std::memcpy(out, source, size_t(width) * 3);
        } else {
            for (int x = 0; x < width; ++x) std::memcpy(out + 3 * x, source + step * x, 3);
        }
    }
    // Drops the cached header, as the indexed path does.
    dropDib();
    return true;
}
