#pragma once
// Colour to grey with the process-wide red, green and blue weights, in three
// truncating steps: g1 = trunc(red * wR) mod 256, g2 = trunc(green * wG + g1)
// mod 256, grey = trunc(blue * wB + g2) mod 256.

#include <cstdint>
#include <vector>

class CZRimage;

struct RgbWeights {
    double red = 0.299;
    double green = 0.587;
    double blue = 0.114;
    bool operator==(const RgbWeights&) const = default;
};

// The weights every conversion uses; start-up reads them from the settings.
RgbWeights& rgbWeights();
// "Settings"/"red", "green", "blue" of the settings store.
void loadRgbWeights();
// Makes `weights` the weights of the run and stores them there.
void storeRgbWeights(const RgbWeights& weights);

// The exact three-step rule, for one pixel.
uint8_t weightedGrey(const RgbWeights& weights, int red, int green, int blue);

// Converts rows of pixels with the rule above. Built once per set of weights:
// the common weights reduce to a vectorisable fixed-point sum, checked against
// the exact rule for every input when the converter is built.
class GreyConverter {
public:
    explicit GreyConverter(const RgbWeights& weights);

    // `step` bytes from one pixel to the next; red, green and blue given apart
    // so that blue-green-red, red-green-blue and separate planes all fit.
    void convert(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int step, uint8_t* grey,
                 int count) const;
    // Blue, green, red pixels of `step` bytes (3, or 4 with a skipped fourth byte).
    void convertBgr(const uint8_t* bgr, int step, uint8_t* grey, int count) const {
        convert(bgr + 2, bgr + 1, bgr, step, grey, count);
    }
    bool usesFixedPoint() const { return fixedPoint_; }

private:
    bool fixedPoint_ = false;
    uint32_t factor_[3] = {0, 0, 0};  // red, green, blue in 1/65536
    std::vector<uint8_t> redTable_;   // g1 by red
    std::vector<uint8_t> greenTable_; // g2 by green * 256 + g1
    std::vector<uint8_t> blueTable_;  // grey by blue * 256 + g2
};

// A grey copy of a colour image (a grey or Bayer image is copied as it is).
bool convertToGrey(CZRimage& grey, const CZRimage& colour, const GreyConverter& converter);
