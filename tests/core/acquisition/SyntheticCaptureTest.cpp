/*
 * Checks the synthetic camera by rendering frames by index into a 640 × 480 buffer of packed
 * 32-bit words and measuring them. Mean red must rise with exposure, and the picture must shift
 * sideways between frames. It must also lose sharpness twelve seconds in, and every frame must
 * carry a yellow label. The helpers read only the red byte, bits 16 to 23, of each word.
 */
#include "core/acquisition/SyntheticCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
constexpr int Width = 640, Height = 480;

struct Frames {
    SyntheticCapture camera{30.0, false};
    std::vector<uint32_t> buffer = std::vector<uint32_t>(size_t(Width) * Height);
    // frame renders into the one shared buffer and returns a copy, so frames kept earlier stay
    // intact for comparison.
    Frames() { camera.initCapture(0, {buffer.data(), Width, Height}); }
    std::vector<uint32_t> frame(int index) {
        camera.render(index, buffer.data());
        return buffer;
    }
};

uint8_t red(uint32_t w) {
    return uint8_t(w >> 16);
}

double meanRed(const std::vector<uint32_t>& f) {
    double sum = 0;
    for (uint32_t w : f) sum += red(w);
    return sum / double(f.size());
}

// Sum of squared horizontal differences: falls as the picture blurs.
double sharpness(const std::vector<uint32_t>& f) {
    double sum = 0;
    for (int y = 100; y < Height; ++y)
        for (int x = 1; x < Width; ++x) {
            const double d = double(red(f[size_t(y) * Width + x])) - red(f[size_t(y) * Width + x - 1]);
            sum += d * d;
        }
    return sum;
}

// The horizontal shift that best lays row band b of `a` over `b`.
int shiftBetween(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int best = 0;
    double bestCost = 1e300;
    // Each shift from -12 to 12 is scored by the summed absolute red difference over every third
    // row from 200 to 399. Columns 40 to 599 keep x + s inside the row. The strict < keeps the
    // first, most negative, shift on a tie.
    for (int s = -12; s <= 12; ++s) {
        double cost = 0;
        for (int y = 200; y < 400; y += 3)
            for (int x = 40; x < Width - 40; ++x)
                cost += std::abs(int(red(a[size_t(y) * Width + x])) - int(red(b[size_t(y) * Width + x + s])));
        if (cost < bestCost) {
            bestCost = cost;
            best = s;
        }
    }
    return best;
}

TEST(SyntheticCapture, BrightnessFollowsTheExposure) {
    Frames f;
    double previous = -1;
    for (float exposure : {0.05f, 0.15f, 0.3f, 0.45f}) {
        f.camera.setCaptureProperty(0, CaptureProperty::Exposure, exposure, 0);
        const double mean = meanRed(f.frame(0));
        // Each exposure step must raise the mean red by more than 10 levels, not merely keep it in
        // order.
        EXPECT_GT(mean, previous + 10) << exposure;
        previous = mean;
    }
}

TEST(SyntheticCapture, TheSceneShakesAndItsFocusDrifts) {
    Frames f;
    const auto start = f.frame(0);
    EXPECT_EQ(f.frame(0), start); // the same instant, the same picture
    int moved = 0;
    // Seventeen frames, 5 to 85 in steps of 5, are compared with frame 0, and at least five of
    // them must be shifted.
    for (int i = 5; i < 90; i += 5) moved += shiftBetween(start, f.frame(i)) != 0;
    EXPECT_GE(moved, 5);
    // Twelve seconds on, the focus is at its softest.
    EXPECT_LT(sharpness(f.frame(12 * 30)), 0.7 * sharpness(start));
}

TEST(SyntheticCapture, EveryFrameSaysItIsSynthetic) {
    Frames f;
    for (int i : {0, 77, 1000}) {
        const auto frame = f.frame(i);
        // The word: yellow pixels in the bottom-left corner.
        int yellow = 0;
        for (int y = Height - 38; y < Height - 10; ++y)
            for (int x = 10; x < 250; ++x) yellow += frame[size_t(y) * Width + x] == 0xFFFF00u;
        EXPECT_GT(yellow, 500) << i;
    }
}
} // namespace
