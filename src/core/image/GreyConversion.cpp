/*
 * Converts blue, green, red pixels to grey using weights that are kept in the settings. The grey
 * level is built in three truncating steps, each taken mod 256: first red, then green plus the red
 * part, then blue plus that. GreyConverter gives exactly that result in one of two ways. It uses
 * 16-bit fixed-point factors when a search proves them exact for every byte, and lookup tables
 * otherwise. convertToGrey applies it one row at a time.
 */
#include "core/image/GreyConversion.h"

#include "core/image/CZRimage.h"
#include "core/image/RowDriver.h"
#include "core/image/SimdLanes.h"
#include "core/settings/SettingsStore.h"

#include <cmath>

// One shared set of weights. A GreyConverter reads them only when it is constructed, so a change
// needs a new converter.
RgbWeights& rgbWeights() {
    static RgbWeights weights;
    return weights;
}

void loadRgbWeights() {
    RgbWeights& w = rgbWeights();
    w.red = settings().getDouble("Settings", "red", 0.299);
    w.green = settings().getDouble("Settings", "green", 0.587);
    w.blue = settings().getDouble("Settings", "blue", 0.114);
}

void storeRgbWeights(const RgbWeights& weights) {
    rgbWeights() = weights;
    settings().setDouble("Settings", "red", weights.red);
    settings().setDouble("Settings", "green", weights.green);
    settings().setDouble("Settings", "blue", weights.blue);
}

namespace {
// trunc(value) mod 256 as a byte; values outside the int range saturate first.
uint8_t truncByte(double value) {
    // NaN fails this comparison and gives 0.
    if (!(value > -2147483648.0)) return 0;
    // Saturates at the top of the int range, whose low byte is 255.
    if (value >= 2147483647.0) return uint8_t(2147483647);
    return uint8_t(static_cast<int>(value));
}

long long truncWide(double value) {
    if (!(value > -9e18 && value < 9e18)) return 0;
    return static_cast<long long>(value);
}

// A factor K with (v * K) >> 16 == trunc(v * weight) for every byte v, or 0.
uint32_t fixedPointFactor(double weight) {
    // Weights outside [0, 1) have no factor, which sends the converter to its tables.
    if (!(weight >= 0.0 && weight < 1.0)) return 0;
    // Tries the nine values within 4 of the rounded scaled weight and checks each against every
    // byte. Weight 0.5 gives a centre of 32768. The four values below it fail at v = 2, giving 0
    // instead of 1. 32768 matches v >> 1 for every byte, so it is returned.
    long long centre = std::llround(weight * 65536.0);
    for (long long k = centre - 4; k <= centre + 4; ++k) {
        if (k < 0 || k > 65535) continue;
        bool exact = true;
        for (long long v = 0; v < 256 && exact; ++v) exact = ((v * k) >> 16) == truncWide(double(v) * weight);
        if (exact) return uint32_t(k);
    }
    return 0;
}

// (v * k) >> 16 summed over blue, green, red pixels of 3 bytes.
struct FixedPointBgrRow {
    // Each part is truncated on its own, as in the strided loop in convert, so both paths agree.
    template <int L>
    [[gnu::always_inline]] static void run(const uint8_t* __restrict bgr, uint8_t* __restrict grey, int count,
                                           uint16_t kr, uint16_t kg, uint16_t kb) {
        for (int x = 0; x < count; ++x) {
            uint32_t sum = ((bgr[3 * x + 2] * uint32_t(kr)) >> 16) + ((bgr[3 * x + 1] * uint32_t(kg)) >> 16) +
                           ((bgr[3 * x] * uint32_t(kb)) >> 16);
            grey[x] = uint8_t(sum);
        }
    }
};

// Whether trunc(v * weight + carry) == trunc(v * weight) + carry for every byte v and carry.
bool carryAddsExactly(double weight) {
    // Checks that adding the previous part before truncating equals adding it afterwards. That
    // lets separately truncated fixed-point parts stand in for the chained steps of weightedGrey.
    for (int v = 0; v < 256; ++v) {
        long long base = truncWide(double(v) * weight);
        for (int carry = 0; carry < 256; ++carry)
            if (truncWide(double(v) * weight + carry) != base + carry) return false;
    }
    return true;
}
} // namespace

// With the default weights, white comes out as 254, not 255: red 76.245 becomes 76, plus green
// 149.685 becomes 225, plus blue 29.07 becomes 254.
uint8_t weightedGrey(const RgbWeights& w, int red, int green, int blue) {
    uint8_t g1 = truncByte(red * w.red);
    uint8_t g2 = truncByte(green * w.green + g1);
    return truncByte(blue * w.blue + g2);
}

GreyConverter::GreyConverter(const RgbWeights& w) {
    factor_[0] = fixedPointFactor(w.red);
    factor_[1] = fixedPointFactor(w.green);
    factor_[2] = fixedPointFactor(w.blue);
    // The sum of the three parts stays below 3 * 256, so the byte cast is the mod 256.
    fixedPoint_ =
        factor_[0] && factor_[1] && factor_[2] && carryAddsExactly(w.green) && carryAddsExactly(w.blue);
    if (fixedPoint_) return;
    // Green and blue are indexed by value * 256 + carry, 65536 entries each, so each chained step
    // becomes a single lookup.
    redTable_.resize(256);
    greenTable_.resize(256 * 256);
    blueTable_.resize(256 * 256);
    for (int v = 0; v < 256; ++v) {
        redTable_[v] = truncByte(v * w.red);
        for (int carry = 0; carry < 256; ++carry) {
            greenTable_[v * 256 + carry] = truncByte(v * w.green + carry);
            blueTable_[v * 256 + carry] = truncByte(v * w.blue + carry);
        }
    }
}

void GreyConverter::convert(const uint8_t* __restrict red, const uint8_t* __restrict green,
                            const uint8_t* __restrict blue, int step, uint8_t* __restrict grey,
                            int count) const {
    if (fixedPoint_) {
        const uint32_t kr = factor_[0], kg = factor_[1], kb = factor_[2];
        // The row routine is used only when the three pointers are consecutive bytes of
        // interleaved pixels; any other layout takes the strided loop.
        if (step == 3 && red == blue + 2 && green == blue + 1) {
            simd::runWidest<FixedPointBgrRow>(blue, grey, count, uint16_t(kr), uint16_t(kg), uint16_t(kb));
            return;
        }
        for (int x = 0; x < count; ++x)
            grey[x] = uint8_t(((red[step * x] * kr) >> 16) + ((green[step * x] * kg) >> 16) +
                              ((blue[step * x] * kb) >> 16));
        return;
    }
    for (int x = 0; x < count; ++x) {
        uint8_t g1 = redTable_[red[step * x]];
        uint8_t g2 = greenTable_[green[step * x] * 256 + g1];
        grey[x] = blueTable_[blue[step * x] * 256 + g2];
    }
}

bool convertToGrey(CZRimage& grey, const CZRimage& colour, const GreyConverter& converter) {
    // Images that are not colour are copied unchanged.
    if (colour.colourSet != ColourSet::Colour) return grey.copyFrom(colour);
    // Converting in place goes through a copy, since resizing grey would also reshape the source
    // before it is read.
    if (&grey == &colour) {
        CZRimage copy;
        return copy.copyFrom(colour) && convertToGrey(grey, copy, converter);
    }
    if (!grey.resizedata(colour.width, colour.height, 1)) return false;
    grey.colourSet = ColourSet::Grey;
    grey.frameNumber = colour.frameNumber;
    grey.fieldMode = colour.fieldMode;
    grey.xOrigin = colour.xOrigin;
    grey.yOrigin = colour.yOrigin;
    int w = colour.width;
    forEachRowPair(grey, colour, [&](uint8_t* d, const uint8_t* s) { converter.convertBgr(s, 3, d, w); });
    return true;
}
