// Synthetic scenes: deterministic per seed, truth inside the picture, options honoured.

#include "core/synth/SynthScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
// Compares width bytes of each row. Bytes past that point in a row are not looked at, and
// different sizes always count as different.
bool samePixels(const CZRimage& a, const CZRimage& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width)) != 0) return false;
    return true;
}

TEST(SynthScene, SameSeedSamePictureOtherSeedOther) {
    SynthParams params;
    params.width = 640;
    params.height = 480;
    params.noise = 8;
    params.blur = 1.5;
    SynthScene a, b, c;
    ASSERT_TRUE(makeSynthScene(params, a));
    ASSERT_TRUE(makeSynthScene(params, b));
    // c differs from a and b only by its seed.
    params.seed = 2;
    ASSERT_TRUE(makeSynthScene(params, c));
    EXPECT_TRUE(samePixels(a.image, b.image));
    EXPECT_FALSE(samePixels(a.image, c.image));
    ASSERT_EQ(a.capillaries.size(), b.capillaries.size());
    // Exact equality of doubles holds because the same seed reproduces the same placement.
    EXPECT_EQ(a.capillaries[0].x, b.capillaries[0].x);
}

TEST(SynthScene, LoopsInARowAboveDotsAllInsideThePicture) {
    SynthParams params; // 1280 x 960, 30 capillaries
    SynthScene scene;
    ASSERT_TRUE(makeSynthScene(params, scene));
    ASSERT_EQ(scene.capillaries.size(), 30u);
    // lowestLoop tracks the largest loop y and highestDot the smallest dot y. Since y grows
    // downward, loops lie above dots exactly when the first is the smaller.
    double lowestLoop = 0, highestDot = 1e9;
    for (const SynthCapillary& c : scene.capillaries) {
        EXPECT_GT(c.x, 0);
        EXPECT_LT(c.x, params.width);
        EXPECT_GT(c.y, 0);
        EXPECT_LT(c.y, params.height);
        EXPECT_GT(c.radius, 5);
        if (c.kind == SynthCapillary::Kind::Loop)
            lowestLoop = std::max(lowestLoop, c.y);
        else
            highestDot = std::min(highestDot, c.y);
    }
    EXPECT_EQ(std::count_if(scene.capillaries.begin(), scene.capillaries.end(),
                            [](const SynthCapillary& c) { return c.kind == SynthCapillary::Kind::Loop; }),
              12);
    EXPECT_LT(lowestLoop, highestDot);
    // Capillaries are darker than the skin around them.
    const SynthCapillary& dot = scene.capillaries.back();
    // The centre of the last capillary must be more than 30 grey levels darker than a point radius
    // + 20 pixels to its right, which is outside the capillary.
    EXPECT_LT(scene.image.row(int(dot.y))[int(dot.x)] + 30,
              scene.image.row(int(dot.y))[int(dot.x + dot.radius + 20)]);
}

TEST(SynthScene, BayerSmallAndEmptyScenes) {
    SynthParams params;
    params.width = 200;
    params.height = 150;
    params.bayer = true;
    SynthScene scene;
    ASSERT_TRUE(makeSynthScene(params, scene));
    EXPECT_EQ(scene.image.colourSet, ColourSet::Bayer);
    EXPECT_EQ(scene.image.width, 200);
    // Zero capillaries is still a valid scene: the call succeeds with an empty list.
    params.capillaries = 0;
    ASSERT_TRUE(makeSynthScene(params, scene));
    EXPECT_TRUE(scene.capillaries.empty());
    // Both width 0 and width 100000 are refused, so the size is bounded from below and from above.
    params.width = 0;
    EXPECT_FALSE(makeSynthScene(params, scene));
    params.width = 100000;
    EXPECT_FALSE(makeSynthScene(params, scene));
}
} // namespace
