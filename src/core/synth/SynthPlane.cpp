/*
 * Drawing primitives on float planes that the scene and video generators combine. Value noise and
 * reflections add into a plane. Furrows raise an absorption plane with a per-pixel maximum, using
 * the same column profile as the vessels. The blur and the quantiser finish a plane into grey
 * levels. Every random quantity comes from the caller's SynthRandom, so the order of the calls
 * fixes the picture.
 */
#include "core/synth/SynthPlane.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {
void addValueNoise(Plane& plane, SynthRandom& random, int cell, float amplitude) {
    // The grid has one knot per cell plus two, so gx + 1 and gy + 1 stay inside even in the last,
    // partial cell: width 100 with cell 48 gives gw 4, and x = 99 reads knots 2 and 3.
    int gw = plane.width / cell + 2, gh = plane.height / cell + 2;
    std::vector<float> grid(size_t(gw) * size_t(gh));
    for (float& g : grid) g = float(random.uniform(-1, 1));
    // Smoothstep has zero slope at the knots, so neighbouring cells join without creases.
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    for (int y = 0; y < plane.height; ++y) {
        int gy = y / cell;
        float ty = smooth(float(y % cell) / float(cell));
        const float* g0 = &grid[size_t(gy) * size_t(gw)];
        const float* g1 = g0 + gw;
        for (int x = 0; x < plane.width; ++x) {
            int gx = x / cell;
            float tx = smooth(float(x % cell) / float(cell));
            float top = g0[gx] + (g0[gx + 1] - g0[gx]) * tx;
            float bottom = g1[gx] + (g1[gx + 1] - g1[gx]) * tx;
            plane.at(x, y) += amplitude * (top + (bottom - top) * ty);
        }
    }
}

void gaussianBlur(Plane& plane, double sigma) {
    if (sigma <= 0) return;
    // The kernel reaches three sigmas each side, with at least one tap: sigma 1.2 gives radius 4
    // and 9 taps.
    int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    // Normalising to a sum of 1 keeps flat regions at their level.
    for (float& k : kernel) k /= sum;
    auto pass = [&](int count, int length, auto&& sample) {
        std::vector<float> line(static_cast<size_t>(length));
        for (int c = 0; c < count; ++c) {
            // The line is copied first because results are written back into the same plane the
            // taps read from.
            for (int i = 0; i < length; ++i) line[size_t(i)] = sample(c, i);
            for (int i = 0; i < length; ++i) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += kernel[size_t(k + radius)] * line[size_t(std::clamp(i + k, 0, length - 1))];
                sample(c, i) = s;
            }
        }
    };
    // Rows first, then columns: two 1-D passes give the 2-D Gaussian.
    pass(plane.height, plane.width, [&](int y, int x) -> float& { return plane.at(x, y); });
    pass(plane.width, plane.height, [&](int x, int y) -> float& { return plane.at(x, y); });
}

// A rounded top that is 1 on the axis and 0.25 at the wall (t = 1), then a linear fall to 0 at t =
// 1.15; t = 1.075 gives 0.125.
float columnProfile(double t) {
    if (t >= 1.15) return 0;
    if (t >= 1) return float((1.15 - t) / 0.15 * 0.25); // soft wall
    return float(0.25 + 0.75 * std::sqrt(1 - t * t));
}

void addFurrows(Plane& absorption, SynthRandom& random, double fromY) {
    const int w = absorption.width, h = absorption.height;
    // The int truncation gives 2 to 5 furrows.
    for (int i = 0, furrows = int(random.uniform(2, 6)); i < furrows; ++i) {
        const double y0 = random.uniform(fromY, h), slope = random.uniform(-0.15, 0.15);
        const double amplitude = random.uniform(5, 20), period = random.uniform(150, 400),
                     depth = random.uniform(0.04, 0.08);
        for (int x = 0; x < w; ++x) {
            const double yc =
                y0 + slope * (x - w / 2.0) + amplitude * std::sin(x / period * 2 * std::numbers::pi);
            // Only rows within 3 of the centre are touched; with t = distance / 2 the profile ends
            // 2.3 rows out.
            for (int y = std::max(0, int(yc) - 3); y <= std::min(h - 1, int(yc) + 3); ++y) {
                float& cell = absorption.at(x, y);
                // Taking the maximum keeps crossing furrows from darkening twice.
                cell = std::max(cell, float(depth) * columnProfile(std::abs(y - yc) / 2.0));
            }
        }
    }
}

void addReflections(Plane& skin, SynthRandom& random) {
    const int w = skin.width, h = skin.height;
    // 5 to 14 spots, each adding up to 0.35 at its centre.
    for (int i = 0, spots = int(random.uniform(5, 15)); i < spots; ++i) {
        const double cx = random.uniform(0, w), cy = random.uniform(0, h), radius = random.uniform(1.5, 4);
        for (int y = std::max(0, int(cy - radius - 2)); y <= std::min(h - 1, int(cy + radius + 2)); ++y)
            for (int x = std::max(0, int(cx - radius - 2)); x <= std::min(w - 1, int(cx + radius + 2)); ++x)
                skin.at(x, y) += 0.35f * columnProfile(std::hypot(x - cx, y - cy) / radius);
    }
}

double nailBedLight(double edge) {
    // A logistic step of 0.1 that is full well above the cuticle (negative edge) and half at the
    // line, plus a 0.04 Gaussian shine peaking 6 rows above it; edge 0 gives 0.05 plus about
    // 0.012.
    return 0.1 / (1 + std::exp(edge / 12.0)) + 0.04 * std::exp(-(edge + 6) * (edge + 6) / 30.0);
}

uint8_t quantise(float value) {
    // lround rounds halves away from zero before the clamp: 255.6 gives 255, and -3 gives 0.
    return uint8_t(std::clamp(std::lround(value), 0l, 255l));
}
} // namespace synth
