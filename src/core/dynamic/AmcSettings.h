#pragma once
// Movement-correction settings (section "movement" of the settings store) and
// the state of one run. One object per video document: the document loads the
// settings when it opens, the parameters dialog edits and saves them, and a run
// (AmcRun, Amc.h) keeps its base images and progress here while it lasts.

#include "core/image/CZRimage.h"
#include "core/image/ImageRect.h"

#include <cstdint>
#include <string>
#include <vector>

class SettingsStore;

namespace AmcEngine {
inline constexpr int Whole = 0;   // fast method on the whole-image reference window
inline constexpr int Regions = 1; // fast method on the AMC regions
inline constexpr int Block = 2;   // block matching ("Original method")
} // namespace AmcEngine

namespace AmcReference {
inline constexpr int Auto = 0;
inline constexpr int Previous = 1;
inline constexpr int First = 2; // always the first image
} // namespace AmcReference

namespace AmcSampling {
inline constexpr int RandomPoints = 0;
inline constexpr int GridOfPoints = 1;
inline constexpr int GridOfLines = 2;
} // namespace AmcSampling

// Bits of the failure flag word.
namespace AmcFailure {
inline constexpr uint32_t Threshold = 1; // a level's fit was not below the threshold
inline constexpr uint32_t Wandered = 4;  // a descent took more moves than its level allows
inline constexpr uint32_t NoRects = 8;   // no region fitted inside the frame at some offset
} // namespace AmcFailure

// A reference rectangle (left, top, right, bottom; right and bottom one past)
// in base coordinates, with the frame it was drawn on.
struct AmcRegion {
    int left = 0, top = 0, right = 0, bottom = 0;
    int frame = 0;
    bool operator==(const AmcRegion&) const = default;
};

// The worst mean squared difference of 8-bit pixels.
inline constexpr double AmcWorstCost = 65025.0;

struct AmcSettings {
    // ---- Stored settings ("movement").
    double window = 50;    // block matching: reference window, % of width and height, centred
    double range = 10;     // block matching: search range, +- % of width and height
    double limit = 50;     // block matching: rebase limit, % of range (stored as an integer)
    double amclimit2 = 50; // fast methods: rebase limit, % of the margin round the reference
    int resolution = 1;    // block matching: shift increment
    int step = 8;          // block matching: sampling step inside the window
    int method = AmcSampling::GridOfPoints;
    int lowpass = 5; // block matching: low-pass window; 0 = none
    int newRgnOld = AmcEngine::Whole;
    double threshold = 15; // fast methods: rms error threshold
    double factor = 0.5;   // auto threshold factor (read, never written)
    int basemethod = AmcReference::Auto;
    double ref = 50; // fast whole-image method: reference window, % of image, centred
    int restart = 1; // restart at threshold failure
    bool autothreshold = true;
    bool showProgress = true;

    void load(const SettingsStore& store);
    bool save(const SettingsStore& store) const;
    // The stored settings of `edited` (the parameters dialog's), leaving the run state.
    void takeParameters(const AmcSettings& edited);

    // The centred reference window of `ref` percent of a width x height frame.
    ImageRect referenceRect(int width, int height) const;

    // ---- Run state.
    bool running() const { return start >= 0; }
    // Frees the run images and forgets the run.
    void clearRun();

    int start = -1; // -1: no run
    int end = 0;
    int engine = AmcEngine::Whole; // the engine of the run (newRgnOld after fallbacks)
    CZRimage base;
    CZRimage work;           // block matching: the low-passed frame
    CZRimage basePyramid[3]; // 1/2, 1/4, 1/8
    int clips[4] = {};       // fast engines: AmcLevel::clip at full size, 1/2, 1/4, 1/8 (amcPrepareBase)
    int blockClip = 0;       // block matching: largest difference counted in full, 0 = all (amcStart)
    CZRimage framePyramid[3];
    int savedFrame = 0;
    int baseFrame = 0;
    int nextFrame = 0;
    int limitx = 0, limity = 0;
    std::vector<AmcRegion> regions;
    int dx = 0, dy = 0; // last offset found relative to the base (stored rows for y)
    double thresholdsq = -1;
    ImageRect reference;
    uint32_t failFlags = 0;
    int lastGoodMatch = 0;
    double lastFit = 0; // fast engines: the full-size fit of the last frame aligned (0: none yet)
    // The rms figures of the automatic threshold (0 when it was given).
    double avrms = 0, minrms = 0, maxrms = 0;
    // What the run did, for reports: the frames whose last alignment failed,
    // and every frame the base moved to.
    std::vector<uint8_t> frameFailed;
    std::vector<int> rebases;
};
