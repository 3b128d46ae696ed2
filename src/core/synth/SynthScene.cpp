/*
 * Builds one still nailfold picture from a single seeded SynthRandom. Loops and then dots go into
 * an absorption plane, followed by furrows and a blur. A separate skin plane carries texture,
 * reflections, illumination and the nail bed. The two planes are multiplied per channel, blurred
 * and quantised into the CZRimage. The capillaries list records each drawn loop and dot with a
 * bounding circle as ground truth. Every step draws from the one stream in a fixed order, so
 * reordering or adding draws changes everything after them.
 */
#include "core/synth/SynthScene.h"

#include "core/synth/SynthPlane.h"

#include <algorithm>
#include <cmath>
#include <numbers>

uint64_t SynthRandom::next() {
    // splitmix64: small, fast and the same everywhere.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Seed and item each pass through their own finaliser before the XOR, and the result through one
// more, so the state depends on both non-linearly.
SynthRandom SynthRandom::of(uint64_t seed, uint64_t item) {
    auto mix = [](uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    return SynthRandom(mix(mix(seed + 0x9E3779B97F4A7C15ull) ^ mix(item * 0xD1B54A32D192ED03ull + 1)));
}

double SynthRandom::gaussian() {
    double u1 = uniform();
    double u2 = uniform();
    // Box-Muller: 1 - u1 lies in (0, 1], so the log never sees zero; each normal costs two draws.
    return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

namespace {
using namespace synth;
constexpr int MaxSide = 16384;

// One hairpin. x is the apex column, top its highest row and length the span from top to foot.
// separation is the gap between the limb axes, lean the sideways drift per row of length, and
// depth the peak absorption.
struct Loop {
    double x, top, length, separation, leftWidth, rightWidth, depth, lean;
    double wave, waveLength, wavePhase; // the limbs meander a little
};

// Distance from the loop's centre line and the local vessel width.
void loopDistance(const Loop& loop, double px, double py, double& distance, double& width) {
    double half = loop.separation / 2;
    double cy = loop.top + half;
    // along is 0 at the apex centre and 1 at the foot, clamped outside.
    double along = std::clamp((py - cy) / (loop.length - half), 0.0, 1.0);
    double cx = loop.x + loop.lean * along * loop.length;
    // Above cy the point is measured to the ring of radius half, and the width blends from
    // leftWidth on the left to rightWidth on the right.
    if (py < cy) {
        distance = std::abs(std::hypot(px - cx, py - cy) - half);
        double side = std::clamp((px - cx) / half, -1.0, 1.0);
        width = loop.leftWidth + (loop.rightWidth - loop.leftWidth) * (side + 1) / 2;
        return;
    }
    // The limbs splay to 1.25 times their gap at the foot: separation 20 puts them 10 either side
    // at the apex and 12.5 at the foot.
    double flare = 1 + 0.25 * along;
    double base = loop.top + loop.length;
    // Below the foot the vertical overshoot adds to the distance, so the limb ends round off.
    double dy = py > base ? py - base : 0;
    double bend = loop.wave * along * std::sin((py - cy) / loop.waveLength * 2 * std::numbers::pi);
    // Both limbs meander more towards the foot; the second is offset by wavePhase, so they do not
    // move in step.
    double twist =
        loop.wave * along * std::sin((py - cy) / loop.waveLength * 2 * std::numbers::pi + loop.wavePhase);
    double dl = std::hypot(px - (cx - half * flare + bend), dy);
    double dr = std::hypot(px - (cx + half * flare + twist), dy);
    distance = std::min(dl, dr);
    width = dl < dr ? loop.leftWidth : loop.rightWidth;
}

void drawLoop(Plane& absorption, const Loop& loop) {
    double reach = loop.separation + loop.rightWidth + loop.leftWidth + std::abs(loop.lean) * loop.length +
                   loop.wave + 4;
    int x0 = std::max(0, int(loop.x - reach)), x1 = std::min(absorption.width - 1, int(loop.x + reach));
    int y0 = std::max(0, int(loop.top - 10)),
        y1 = std::min(absorption.height - 1, int(loop.top + loop.length + 4));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double distance, width;
            loopDistance(loop, x, y, distance, width);
            // The limbs fade out where the loop dives into the skin.
            double fade = std::clamp((loop.top + loop.length - y) / 12.0, 0.0, 1.0);
            // Dividing by half the width puts the wall at t = 1; fade is 0 at the foot and 1 from
            // twelve rows above it.
            float a = float(loop.depth * fade) * columnProfile(distance / (width / 2));
            float& cell = absorption.at(x, y);
            // A maximum, not a sum, so overlaps of apex and limbs, or of neighbouring loops, never
            // exceed depth.
            cell = std::max(cell, a);
        }
}

void drawDot(Plane& absorption, double cx, double cy, double radius, double depth) {
    int x0 = std::max(0, int(cx - radius - 3)), x1 = std::min(absorption.width - 1, int(cx + radius + 3));
    int y0 = std::max(0, int(cy - radius - 3)), y1 = std::min(absorption.height - 1, int(cy + radius + 3));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float a = float(depth) * columnProfile(std::hypot(x - cx, y - cy) / radius);
            float& cell = absorption.at(x, y);
            cell = std::max(cell, a);
        }
}

} // namespace

bool makeSynthScene(const SynthParams& params, SynthScene& scene) {
    // Cleared before the size check, so a rejected size leaves an empty scene.
    scene.capillaries.clear();
    scene.image.resizedata(0, 0, 1);
    const int w = params.width, h = params.height;
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) return false;
    SynthRandom random(params.seed);

    // The cuticle line: a gentle arc across the picture, about a sixth down.
    const double nailY = h * random.uniform(0.12, 0.18);
    const double arc = random.uniform(10, 30), tilt = random.uniform(-0.03, 0.03);
    auto cuticle = [&](double x) {
        double u = x / w - 0.5;
        return nailY + arc * 4 * u * u + tilt * (x - w / 2.0);
    };

    // Capillaries: about two fifths in the row of loops, the rest behind it.
    const int total = std::max(0, params.capillaries);
    // 30 capillaries give 12 loops and 18 dots; 1 gives one loop, because the rounding to 0 is
    // clamped up.
    const int loops = total == 0 ? 0 : std::clamp(int(std::lround(total * 0.4)), 1, total);
    Plane absorption(w, h, 0);
    double rowBottom = nailY;
    // Loops share the width less 40 pixels at each side: width 1280 with 12 loops gives 100-pixel
    // slots.
    const double slot = loops > 0 ? (w - 80.0) / loops : 0;
    for (int i = 0; i < loops; ++i) {
        Loop loop{};
        loop.x = 40 + slot * (i + 0.5) + random.uniform(-0.15, 0.15) * slot;
        loop.top = cuticle(loop.x) + random.uniform(18, 40);
        loop.length = random.uniform(90, 160);
        // The gap is capped by the slot less 30, but never below 8.
        loop.separation = std::min(random.uniform(14, 24), std::max(8.0, slot - 30));
        double arterial = random.uniform(5, 7), venous = random.uniform(7, 10);
        bool arterialLeft = random.uniform() < 0.5;
        loop.leftWidth = arterialLeft ? arterial : venous;
        loop.rightWidth = arterialLeft ? venous : arterial;
        loop.depth = random.uniform(0.38, 0.58);
        loop.lean = random.uniform(-0.15, 0.15);
        loop.wave = random.uniform(0, 3.5);
        loop.waveLength = random.uniform(25, 60);
        loop.wavePhase = random.uniform(0, 2 * std::numbers::pi);
        // All of a loop's draws come before this test, so a skipped loop leaves the stream where a
        // drawn one would, and later loops keep their shapes.
        if (loop.x - loop.separation < 0 || loop.x + loop.separation >= w || loop.top + loop.length >= h)
            continue;
        drawLoop(absorption, loop);
        // The deepest foot; the dots and furrows start below it.
        rowBottom = std::max(rowBottom, loop.top + loop.length);
        double reach =
            std::max(loop.length / 2, loop.separation / 2 + std::max(loop.leftWidth, loop.rightWidth));
        // The recorded centre is halfway down, shifted by half the total lean.
        scene.capillaries.push_back({loop.x + loop.lean * loop.length / 2, loop.top + loop.length / 2, reach,
                                     SynthCapillary::Kind::Loop});
    }

    // Dots, spread over the skin behind the row with room between them.
    const double dotTop = rowBottom + 35;
    // Stops at the requested count or after 4000 tries, so a crowded picture can get fewer dots
    // than asked.
    for (int placed = 0, tries = 0; placed < total - loops && tries < 4000; ++tries) {
        double radius = random.uniform(7, 11);
        double x = random.uniform(30, w - 30), y = random.uniform(dotTop, h - 30);
        if (y <= dotTop || x <= 0) break; // no room at all
        bool free =
            std::all_of(scene.capillaries.begin(), scene.capillaries.end(), [&](const SynthCapillary& c) {
                // A candidate needs a 55-pixel gap beyond both radii, against loops and earlier
                // dots alike.
                return std::hypot(c.x - x, c.y - y) > c.radius + radius + 55;
            });
        if (!free) continue;
        drawDot(absorption, x, y, radius, random.uniform(0.38, 0.58));
        scene.capillaries.push_back({x, y, radius, SynthCapillary::Kind::Dot});
        ++placed;
    }

    // The furrows are drawn before the blur, so they soften with the vessels.
    addFurrows(absorption, random, rowBottom + 20);
    // The optics never show a sharp vessel wall.
    gaussianBlur(absorption, 1.2);

    // Skin: texture at two scales, the brighter nail bed, uneven illumination.
    Plane skin(w, h, 1.0f);
    addValueNoise(skin, random, 48, 0.05f);
    addValueNoise(skin, random, 9, 0.025f);
    addReflections(skin, random);
    const double lightX = w * random.uniform(0.3, 0.7), lightY = h * random.uniform(0.3, 0.7);
    // r2 is normalised by the squared diagonal, so it stays below 1 and the light never falls
    // under 0.1 of its peak before the gradient.
    const double reachSq = double(w) * w + double(h) * h;
    const double gradient = random.uniform(-0.12, 0.12), brightness = random.uniform(165, 190);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r2 = ((x - lightX) * (x - lightX) + (y - lightY) * (y - lightY)) / reachSq;
            double light = (1 - 0.9 * r2) * (1 + gradient * (double(x) / w - 0.5));
            // The nail bed is added before scaling, so it takes the same brightness and light
            // falloff.
            skin.at(x, y) = float(brightness * light * (skin.at(x, y) + nailBedLight(y - cuticle(x))));
        }

    // Red blood absorbs green and blue far more than red.
    const bool bayer = params.bayer;
    // Without Bayer only the third plane has pixels and holds the grey picture.
    Plane channels[3] = {Plane(bayer ? w : 0, bayer ? h : 0, 0), Plane(bayer ? w : 0, bayer ? h : 0, 0),
                         Plane(w, h, 0)}; // red, green(/grey), blue
    for (size_t i = 0; i < skin.v.size(); ++i) {
        float s = skin.v[i], a = absorption.v[i];
        if (!bayer) {
            channels[2].v[i] = s * (1 - a);
            continue;
        }
        // With s = 180 and a = 0.5: red 178.2, green 90, blue 81, so vessels stay bright in red.
        channels[0].v[i] = s * 1.2f * (1 - 0.35f * a);
        channels[1].v[i] = s * (1 - a);
        channels[2].v[i] = s * 0.75f * (1 - 0.8f * a);
    }
    // Blurring before the mosaic blurs each colour only within itself.
    if (bayer)
        for (Plane& c : channels) gaussianBlur(c, params.blur);
    else
        gaussianBlur(channels[2], params.blur);

    scene.image.setColourSet(bayer ? ColourSet::Bayer : ColourSet::Grey);
    scene.image.resizedata(w, h, 1);
    scene.image.frameNumber = 0;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = scene.image.row(y);
        for (int x = 0; x < w; ++x) {
            // Bayer: red at even x and y, blue at odd x and y, green elsewhere.
            const Plane& c = !bayer                       ? channels[2]
                             : (x % 2 == 0 && y % 2 == 0) ? channels[0]
                             : (x % 2 == 1 && y % 2 == 1) ? channels[2]
                                                          : channels[1];
            // Noise is drawn per pixel in row order, and only when noise > 0.
            float noise = params.noise > 0 ? float(params.noise * random.gaussian()) : 0.0f;
            row[x] = quantise(c.v[size_t(y) * size_t(w) + size_t(x)] + noise);
        }
    }
    return true;
}
