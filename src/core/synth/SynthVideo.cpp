#include "core/synth/SynthVideo.h"

#include "core/synth/SynthPlane.h"
#include "core/synth/SynthScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace synth;

namespace {
constexpr double Pi = std::numbers::pi;
constexpr double DensityStep = 0.5; // pixels of arc per density value
constexpr double RowStep = 0.5;     // pixels down a limb per arc-length value
// The seed's random streams: 0 the scene and walk, 1 the stationary features,
// then one per loop and one per frame's noise.
constexpr uint64_t LoopItems = 1ull << 32, NoiseItems = 2ull << 32;
// Absorption of the plasma and wall of a column without cells, against a packed one.
constexpr double Plasma = 0.2;

// A bump of height 1 and the given length centred at c (raised cosine).
double bump(double s, double c, double length) {
    const double t = (s - c) / (length / 2);
    return std::abs(t) >= 1 ? 0 : 0.5 * (1 + std::cos(Pi * t));
}

// The cell density along a column `length` pixels long and `width` wide. In
// capillaries the red cells pass in single file, each about as long as the
// lumen is wide, at a haematocrit of 25-45 %: the column looks dark and
// continuous with a faint grain, darker where cells bunch into aggregates,
// and broken by short plasma gaps of a cell's length or so every few widths.
std::vector<float> columnDensity(double length, double width, SynthRandom& random) {
    const size_t n = size_t(std::ceil(length / DensityStep)) + 2;
    std::vector<double> d(n, 0.85);
    auto at = [](size_t k) { return double(k) * DensityStep; };
    // The grain: smooth random values a cell length apart.
    const double grain = std::max(1.5, 0.8 * width);
    std::vector<double> knots(size_t(length / grain) + 3);
    for (double& v : knots) v = random.uniform(-0.06, 0.06);
    for (size_t k = 0; k < n; ++k) {
        const double u = at(k) / grain;
        const size_t j = size_t(u);
        const double t = u - double(j), smooth = t * t * (3 - 2 * t);
        d[k] += knots[j] + (knots[j + 1] - knots[j]) * smooth;
    }
    for (double c = random.uniform(0, 15) * width; c < length; c += random.uniform(10, 25) * width) {
        const double reach = random.uniform(1.5, 3) * width, extra = random.uniform(0.08, 0.15);
        for (size_t k = 0; k < n; ++k) d[k] += extra * bump(at(k), c, reach);
    }
    for (double c = random.uniform(0, 6) * width; c < length; c += random.uniform(3, 9) * width) {
        const double reach = random.uniform(0.6, 2.0) * width, clear = random.uniform(0.6, 0.9);
        for (size_t k = 0; k < n; ++k) d[k] *= 1 - clear * bump(at(k), c, reach);
    }
    std::vector<float> out(n);
    for (size_t k = 0; k < n; ++k) out[k] = float(std::clamp(d[k], 0.0, 1.0));
    return out;
}
} // namespace

double SynthVideo::Limb::axisAt(double below) const {
    const double u = std::clamp(below / waveLength, 0.0, 1.0);
    return x + wave * u * u * (3 - 2 * u) * std::sin(2 * Pi * below / waveLength + phase);
}

double SynthVideo::Limb::arcAt(double below) const {
    const double u = std::clamp(below / RowStep, 0.0, double(arc.size() - 1));
    const size_t k = std::min(size_t(u), arc.size() - 2);
    return arc[k] + (arc[k + 1] - arc[k]) * (u - double(k));
}

double SynthVideo::Limb::belowAt(double a) const {
    const size_t k = size_t(std::clamp<ptrdiff_t>(std::upper_bound(arc.begin(), arc.end(), a) - arc.begin(),
                                                  1, ptrdiff_t(arc.size() - 1)));
    return RowStep * (double(k - 1) + (a - arc[k - 1]) / (arc[k] - arc[k - 1]));
}

double SynthVideo::densityAt(const Loop& loop, const SynthLoopTruth& truth, double s, int i) const {
    if (params_.filledLoops) return 1;
    // What shows at s in frame i was at s - travel in frame 0; the content
    // leaving one foot comes back at the other, where the limbs fade out.
    double at = std::fmod(s - truth.direction * truth.speed * i, loop.length);
    if (at < 0) at += loop.length;
    const double u = at / DensityStep;
    const size_t k = std::min(size_t(u), loop.density.size() - 2);
    const double t = u - double(k);
    return loop.density[k] + (loop.density[k + 1] - loop.density[k]) * t;
}

void SynthVideo::pointAt(const Loop& loop, double s, double& x, double& y) const {
    const double centreY = loop.apexY + loop.radius, first = loop.limbs[0].length;
    if (s < first) { // up the first limb
        const double below = loop.limbs[0].belowAt(first - s);
        x = loop.limbs[0].axisAt(below);
        y = centreY + below;
    } else if (s < first + Pi * loop.radius) { // over the apex
        double angle = (s - first) / loop.radius;
        x = loop.x - loop.radius * std::cos(angle);
        y = centreY - loop.radius * std::sin(angle);
    } else { // down the second limb
        const double below = loop.limbs[1].belowAt(s - first - Pi * loop.radius);
        x = loop.limbs[1].axisAt(below);
        y = centreY + below;
    }
}

bool SynthVideo::start(const SynthVideoParams& p) {
    loops_.clear();
    frames_.clear();
    geometry_.clear();
    skin_.clear();
    if (p.width < 16 || p.height < 16 || p.width > 4096 || p.height > 4096 || p.frames < 1 ||
        p.frames > 100000 || p.shake < 0 || p.shake > 64 || !(p.flow >= 0 && p.flow <= 100) ||
        !(p.stopped >= 0 && p.stopped <= 1) || !(p.widthWave >= 0 && p.widthWave <= 50) ||
        !(p.noise >= 0 && p.noise <= 255) || p.jump < -200 || p.jump > 200 ||
        !(p.blurSigma >= 0 && p.blurSigma <= 20))
        return false;
    params_ = p;
    SynthRandom random = SynthRandom::of(p.seed, 0);
    const int w = p.width, h = p.height;
    const double k = std::clamp(std::min(w / 640.0, h / 480.0), 0.08, 4.0);
    const int jumpReach = p.jumpAt > 0 && p.jumpAt < p.frames ? std::abs(p.jump) : 0;
    margin_ = p.shake == 0 && jumpReach == 0 ? 0 : std::min(p.shake * 6 + jumpReach, std::min(w, h) / 4);
    worldWidth_ = w + 2 * margin_;
    worldHeight_ = h + 2 * margin_;

    // Skin: texture at two scales under uneven light.
    Plane skin(worldWidth_, worldHeight_, 1.0f);
    addValueNoise(skin, random, std::max(4, int(48 * k)), 0.05f);
    addValueNoise(skin, random, std::max(2, int(9 * k)), 0.025f);
    const double lightX = worldWidth_ * random.uniform(0.3, 0.7),
                 lightY = worldHeight_ * random.uniform(0.3, 0.7);
    const double reachSq = double(worldWidth_) * worldWidth_ + double(worldHeight_) * worldHeight_;
    const double brightness = random.uniform(165, 190);
    for (int y = 0; y < worldHeight_; ++y)
        for (int x = 0; x < worldWidth_; ++x) {
            double r2 = ((x - lightX) * (x - lightX) + (y - lightY) * (y - lightY)) / reachSq;
            skin.at(x, y) = float(brightness * (1 - 0.9 * r2) * skin.at(x, y));
        }

    // A row of hairpin loops, apexes towards the nail (up).
    const int count = std::clamp(int(w / std::max(12.0, 70 * k)), 1, 40);
    const double slot = double(w) / count;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[size_t(i)] = i;
    for (int i = count - 1; i > 0; --i) std::swap(order[size_t(i)], order[random.next() % uint64_t(i + 1)]);
    const int stoppedCount = int(std::lround(p.stopped * count));
    for (int i = 0; i < count; ++i) {
        Loop g;
        SynthLoopTruth t;
        t.baseWidth = std::max(1.5, random.uniform(5, 9) * k);
        g.radius = std::clamp(random.uniform(7, 12) * k, t.baseWidth,
                              std::max(t.baseWidth, slot / 2 - t.baseWidth - 1));
        g.x = margin_ + slot * (i + 0.5) + random.uniform(-0.1, 0.1) * slot;
        g.apexY = margin_ + h * random.uniform(0.12, 0.22);
        g.footY = g.apexY + h * random.uniform(0.45, 0.6);
        g.depth = random.uniform(0.45, 0.6);
        // Each loop's meander and cells draw from their own numbers. Limbs
        // are never ruler-straight: they wander a pixel or two either way
        // over a few tens of pixels, never so far that the two limbs touch.
        SynthRandom own = SynthRandom::of(p.seed, LoopItems + uint64_t(i));
        const double reach = g.footY - (g.apexY + g.radius) + 4;
        for (int side = 0; side < 2; ++side) {
            Limb& limb = g.limbs[side];
            limb.x = g.x + (side == 0 ? -g.radius : g.radius);
            limb.wave = std::min(own.uniform(0.5, 2) * k, (2 * g.radius - t.baseWidth) / 4);
            limb.waveLength = std::max(8.0, own.uniform(50, 100) * k);
            limb.phase = own.uniform(0, 2 * Pi);
            limb.arc.assign(size_t(std::ceil(reach / RowStep)) + 2, 0.0);
            for (size_t r = 1; r < limb.arc.size(); ++r)
                limb.arc[r] = limb.arc[r - 1] + std::hypot(RowStep, limb.axisAt(double(r) * RowStep) -
                                                                        limb.axisAt(double(r - 1) * RowStep));
            limb.length = limb.arcAt(g.footY - (g.apexY + g.radius));
        }
        g.length = g.limbs[0].length + Pi * g.radius + g.limbs[1].length;
        g.density = columnDensity(g.length, t.baseWidth, own);
        t.stopped = std::find(order.begin(), order.begin() + stoppedCount, i) != order.begin() + stoppedCount;
        t.speed = t.stopped ? 0 : p.flow * random.uniform(0.6, 1.4);
        t.direction = random.uniform() < 0.5 ? 1 : -1;
        t.wavePeriod = random.uniform(std::max(4.0, p.frames / 3.0), std::max(8.0, double(p.frames)));
        t.wavePhase = random.uniform(0, 2 * Pi);
        for (double s = 0; s <= g.length; s += 2) {
            double x, y;
            pointAt(g, std::min(s, g.length - 1e-9), x, y);
            t.centreLine.emplace_back(x - margin_, y - margin_);
        }
        geometry_.push_back(std::move(g));
        loops_.push_back(std::move(t));
    }

    // What stays put round the loops, as in a still picture of the nailfold:
    // the brighter nail bed beyond the cuticle a little above the apexes, skin
    // furrows behind the row and small reflections of the immersion oil. They
    // draw from their own numbers, so a seed's loops and walk do not depend on them.
    {
        SynthRandom fixed = SynthRandom::of(p.seed, 1);
        double apex = worldHeight_, feet = 0;
        for (const Loop& g : geometry_) {
            apex = std::min(apex, g.apexY);
            feet = std::max(feet, g.footY);
        }
        const double nailY = apex - fixed.uniform(15, 30) * k, arc = fixed.uniform(10, 30) * k,
                     tilt = fixed.uniform(-0.03, 0.03);
        Plane light(worldWidth_, worldHeight_, 0), furrows(worldWidth_, worldHeight_, 0);
        addReflections(light, fixed);
        addFurrows(furrows, fixed, feet + 10 * k);
        gaussianBlur(furrows, 1.2);
        for (int y = 0; y < worldHeight_; ++y)
            for (int x = 0; x < worldWidth_; ++x) {
                const double u = double(x) / worldWidth_ - 0.5;
                const double cuticle = nailY + arc * 4 * u * u + tilt * (x - worldWidth_ / 2.0);
                const double r2 = ((x - lightX) * (x - lightX) + (y - lightY) * (y - lightY)) / reachSq;
                const double added =
                    brightness * (1 - 0.9 * r2) * (light.at(x, y) + nailBedLight(y - cuticle));
                skin.at(x, y) = float((skin.at(x, y) + added) * (1 - furrows.at(x, y)));
            }
    }
    skin_ = std::move(skin.v);

    // The camera's walk, the focus and the widths over time.
    int wx = 0, wy = 0;
    for (int i = 0; i < p.frames; ++i) {
        if (i > 0 && p.shake > 0) {
            wx = std::clamp(wx + int(random.next() % uint64_t(2 * p.shake + 1)) - p.shake, -margin_, margin_);
            wy = std::clamp(wy + int(random.next() % uint64_t(2 * p.shake + 1)) - p.shake, -margin_, margin_);
        }
        if (i == p.jumpAt && i > 0) {
            wx = std::clamp(wx + p.jump, -margin_, margin_);
            wy = std::clamp(wy + p.jump / 2, -margin_, margin_);
        }
        SynthFrameTruth f;
        f.x = wx;
        f.y = wy;
        const double phase = double(i) / std::max(p.frames - 1, 1);
        f.blur = p.focusDrift ? 0.5 + 2.5 * (1 - std::cos(2 * Pi * phase)) / 2 : 0.6;
        if (i >= p.blurFrom && i < p.blurTo) f.blur = p.blurSigma;
        for (const SynthLoopTruth& t : loops_)
            f.widths.push_back(
                std::max(1.0, t.baseWidth + p.widthWave * std::sin(2 * Pi * i / t.wavePeriod + t.wavePhase)));
        frames_.push_back(std::move(f));
    }
    return true;
}

bool SynthVideo::renderFrame(int i, CZRimage& out) const {
    if (i < 0 || size_t(i) >= frames_.size()) return false;
    const SynthFrameTruth& f = frames_[size_t(i)];
    const int w = params_.width, h = params_.height;
    const int pad = int(std::ceil(3 * f.blur)) + 1;
    // The part of the world this frame shows, with room for the blur.
    const int left = margin_ + f.x - pad, top = margin_ + f.y - pad;
    Plane absorption(w + 2 * pad, h + 2 * pad, 0);
    auto mark = [&](int wxp, int wyp, float a) {
        float& cell = absorption.at(wxp - left, wyp - top);
        cell = std::max(cell, a);
    };
    for (size_t l = 0; l < geometry_.size(); ++l) {
        const Loop& g = geometry_[l];
        const SynthLoopTruth& t = loops_[l];
        const double width = f.widths[l];
        const double centreY = g.apexY + g.radius;
        const double fadeLength = 2 + 6 * std::min(1.0, w / 640.0);
        auto fade = [&](double y) { return std::clamp((g.footY - y) / fadeLength, 0.0, 1.0); };
        const double wander = std::max(g.limbs[0].wave, g.limbs[1].wave);
        const int x0 = std::max(left, int(g.x - g.radius - wander - width - 2)),
                  x1 = std::min(left + absorption.width - 1, int(g.x + g.radius + wander + width + 2));
        const int y0 = std::max(top, int(g.apexY - width - 2)),
                  y1 = std::min(top + absorption.height - 1, int(g.footY + 2));
        // The column between its walls, as dark as the cells packed in it.
        const Limb &first = g.limbs[0], &second = g.limbs[1];
        auto absorb = [&](int x, int y, double d, double s) {
            if (d > width) return;
            mark(x, y,
                 float(g.depth * fade(y) * (Plasma + (1 - Plasma) * densityAt(g, t, s, i))) *
                     columnProfile(d / (width / 2)));
        };
        for (int y = y0; y <= y1; ++y) {
            if (y < centreY) {
                for (int x = x0; x <= x1; ++x)
                    absorb(x, y, std::abs(std::hypot(x - g.x, y - centreY) - g.radius),
                           first.length + std::atan2(centreY - y, g.x - x) * g.radius);
                continue;
            }
            // Across a limb at an angle, the distance from its axis is the
            // horizontal one times the cosine of the slope.
            const double below = y - centreY;
            const double a0 = first.axisAt(below), a1 = second.axisAt(below);
            auto cosine = [&](const Limb& limb) {
                const double slope = (limb.axisAt(below + 0.25) - limb.axisAt(below - 0.25)) / 0.5;
                return 1 / std::sqrt(1 + slope * slope);
            };
            const double c0 = cosine(first), c1 = cosine(second);
            const double s0 = first.length - first.arcAt(below),
                         s1 = first.length + Pi * g.radius + second.arcAt(below);
            for (int x = x0; x <= x1; ++x) {
                if (std::abs(x - a0) <= std::abs(x - a1))
                    absorb(x, y, std::abs(x - a0) * c0, s0);
                else
                    absorb(x, y, std::abs(x - a1) * c1, s1);
            }
        }
    }
    Plane picture(absorption.width, absorption.height, 0);
    for (int y = 0; y < picture.height; ++y) {
        const int wy = std::clamp(top + y, 0, worldHeight_ - 1);
        for (int x = 0; x < picture.width; ++x) {
            const int wxp = std::clamp(left + x, 0, worldWidth_ - 1);
            picture.at(x, y) =
                skin_[size_t(wy) * size_t(worldWidth_) + size_t(wxp)] * (1 - absorption.at(x, y));
        }
    }
    gaussianBlur(picture, f.blur);

    if (!out.setColourSet(ColourSet::Grey) || !out.resizedata(w, h, 1)) return false;
    out.frameNumber = 2 * i;
    out.fieldMode = FieldMode::Frame;
    out.xOrigin = out.yOrigin = 0;
    SynthRandom noise = SynthRandom::of(params_.seed, NoiseItems + uint64_t(i));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = out.row(y);
        for (int x = 0; x < w; ++x) {
            float n = params_.noise > 0 ? float(params_.noise * noise.gaussian()) : 0.0f;
            row[x] = quantise(picture.at(x + pad, y + pad) + n);
        }
    }
    return true;
}
