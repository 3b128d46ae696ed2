#pragma once
// Synthetic nailfold pictures with known capillaries, for tests, benchmarks and
// the synthetic camera.
//
// A scene looks like a capillaroscope picture of the nailfold: the brighter
// nail bed at the top, the cuticle edge, a row of dark hairpin loops with their
// apexes towards the nail, and dots (capillaries seen end-on) further back, on a
// textured skin background under uneven illumination. Defocus blur, pixel noise
// and a Bayer mosaic are optional. The same parameters give the same picture.

#include "core/image/CZRimage.h"

#include <cstdint>
#include <string>
#include <vector>

struct SynthParams {
    uint64_t seed = 1;
    int capillaries = 30; // loops in the row and dots behind it together
    int width = 1280;
    int height = 960;
    double noise = 0;   // standard deviation of the pixel noise, in grey levels
    double blur = 0;    // Gaussian defocus, sigma in pixels
    bool bayer = false; // raw mosaic (red at even x, even y) instead of grey
};

struct SynthCapillary {
    double x = 0, y = 0; // centre, in pixels
    double radius = 0;   // a circle around the whole capillary
    enum class Kind { Loop, Dot } kind = Kind::Dot;
};

struct SynthScene {
    CZRimage image; // grey, or a Bayer mosaic
    std::vector<SynthCapillary> capillaries;
};

// False (and an empty scene) when the size is not positive or too large.
bool makeSynthScene(const SynthParams& params, SynthScene& scene);

inline const char* kindName(SynthCapillary::Kind kind) {
    return kind == SynthCapillary::Kind::Loop ? "loop" : "dot";
}

// Deterministic random numbers (the standard distributions differ between
// libraries, so the scenes draw from their own).
class SynthRandom {
public:
    explicit SynthRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // A stream of its own for one item of a seed (a frame's noise, a loop, a
    // row). Seeds k apart start the same stream k draws apart, so seeding
    // items with seed + index would repeat one pattern shifted, and consecutive
    // frames would share their noise.
    static SynthRandom of(uint64_t seed, uint64_t item);
    uint64_t next();
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    double gaussian();

private:
    uint64_t state_;
};
