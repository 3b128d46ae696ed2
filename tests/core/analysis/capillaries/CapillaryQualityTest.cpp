// Detection quality on synthetic nailfold scenes with the default parameters:
// at least 90% of the capillaries found, at most 10% false detections.

#include "core/analysis/capillaries/CapillaryDetection.h"
#include "core/synth/SynthScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {
// Per-seed counts, also summed into the overall total.
struct Score {
    int capillaries = 0, found = 0, detections = 0, falseDetections = 0;
};

// A detection counts for a capillary when its centre lies within the capillary's radius.
Score score(const SynthScene& scene, const std::vector<Blob>& blobs) {
    Score s;
    s.capillaries = int(scene.capillaries.size());
    s.detections = int(blobs.size());
    auto hits = [](const SynthCapillary& c, const Blob& b) {
        return std::hypot(b.x - c.x, b.y - c.y) <= c.radius;
    };
    // A capillary counts once however many blobs land on it.
    for (const SynthCapillary& c : scene.capillaries)
        s.found += std::any_of(blobs.begin(), blobs.end(), [&](const Blob& b) { return hits(c, b); });
    // A blob is false when it hits none of the capillaries.
    for (const Blob& b : blobs)
        s.falseDetections += std::none_of(scene.capillaries.begin(), scene.capillaries.end(),
                                          [&](const SynthCapillary& c) { return hits(c, b); });
    return s;
}

TEST(CapillaryQuality, DefaultParametersOnNoisyScenes) {
    Score total;
    const ProcessingArgs args;
    // Twenty fixed seeds with noise 8 make the run repeatable.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SynthParams params;
        params.seed = seed;
        params.noise = 8;
        SynthScene scene;
        ASSERT_TRUE(makeSynthScene(params, scene));
        DetectionResult result = detectCapillaries(scene.image, {}, args);
        Score s = score(scene, result.blobs);
        std::printf("seed %2llu: %d of %d found, %d of %d false\n", (unsigned long long)seed, s.found,
                    s.capillaries, s.falseDetections, s.detections);
        total.capillaries += s.capillaries;
        total.found += s.found;
        total.detections += s.detections;
        total.falseDetections += s.falseDetections;
    }
    // Percentages come from pooled totals over all seeds, not an average of per-seed rates.
    const double found = 100.0 * total.found / total.capillaries;
    // With no detections at all, the false rate is taken as 0.
    const double falsePercent = total.detections ? 100.0 * total.falseDetections / total.detections : 0;
    std::printf("over 20 seeds: %.1f%% found, %.1f%% false\n", found, falsePercent);
    EXPECT_GE(found, 90.0);
    EXPECT_LE(falsePercent, 10.0);
}
} // namespace
