#pragma once
// Float planes and the drawing helpers the synthetic scenes share: smooth value
// noise, a separable Gaussian blur and the absorption profile of a blood column.

#include "core/synth/SynthScene.h"

#include <cstdint>
#include <vector>

namespace synth {
struct Plane {
    int width = 0, height = 0;
    std::vector<float> v;
    Plane(int w, int h, float fill) : width(w), height(h), v(size_t(w) * size_t(h), fill) {}
    float& at(int x, int y) { return v[size_t(y) * size_t(width) + size_t(x)]; }
};

// Smooth random values on a grid of `cell` pixels, interpolated with smoothstep.
void addValueNoise(Plane& plane, SynthRandom& random, int cell, float amplitude);
// Separable, clamped at the edges; sigma <= 0 leaves the plane as it is.
void gaussianBlur(Plane& plane, double sigma);
// Absorption across a blood column of relative distance t from its axis.
float columnProfile(double t);
uint8_t quantise(float value);
} // namespace synth
