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

// The stationary features of a nailfold besides its vessels, shared by the
// still pictures and the videos:
// faint skin furrows, mostly across the finger, from row `fromY` down (into
// an absorption plane);
void addFurrows(Plane& absorption, SynthRandom& random, double fromY);
// small reflections of the immersion oil (added to a skin plane of about 1);
void addReflections(Plane& skin, SynthRandom& random);
// the brighter, smoother nail bed above the cuticle and the cuticle's shine
// along its edge, added to the skin at `edge` rows below the cuticle line.
double nailBedLight(double edge);
} // namespace synth
