#pragma once
// Synthetic nailfold videos with known motion: the ground truth for movement
// correction, focus, flow, width and velocity measurements.
//
// A row of hairpin capillary loops on textured skin, seen through a camera that
// shakes by a random walk of whole pixels. As in a capillaroscope, each loop is
// a dark column packed with red cells between stationary walls; what flows is
// the column's density: small bright plasma gaps, darker aggregates and the
// faint grain of cells in single file, carried along the loop's centre line at
// the loop's own speed and direction (a chosen fraction of loops stands
// still). Loop widths can follow a sine over time, and the focus can drift (a
// Gaussian blur that swells and shrinks). The same parameters give the same
// frames, and any frame can be rendered on its own.
//
// Coordinates in the truth are those of frame 0 (pixels, y in frame lines):
//   frame i's header offsets (x, y) lay it over frame 0: the scene point shown
//     at pixel p of frame i is the one at p + (x, y) in frame 0;
//   a loop's centre line runs from the foot of one limb over the apex to the
//     foot of the other; its gaps and cells move `speed` pixels of arc length per frame,
//     along the listed points (direction +1) or against them (-1);
//   a loop's width at frame i is baseWidth + widthWave * sin(2 pi i / period + phase);
//   blur is the Gaussian sigma of frame i in pixels.

#include "core/image/CZRimage.h"

#include <cstdint>
#include <vector>

struct SynthVideoParams {
    uint64_t seed = 1;
    int frames = 30;
    int width = 640;
    int height = 480;
    int shake = 0;        // largest step of the camera's walk per frame and axis, whole pixels
    double flow = 2;      // typical cell speed, pixels per frame; each loop varies it
    double stopped = 0;   // fraction of loops whose cells stand still
    double widthWave = 0; // amplitude of the widths' sine, pixels
    // Columns packed evenly with cells: no gaps, nothing flows, only the
    // walls and widths are seen.
    bool filledLoops = false;
    bool focusDrift = false; // the blur swells to its largest halfway through
    double noise = 0;        // pixel noise, standard deviation in grey levels
    // A sudden move of the camera at frame jumpAt: jump pixels right and jump / 2 down.
    int jumpAt = -1;
    int jump = 0;
    // Frames blurFrom..blurTo-1 are out of focus with this Gaussian sigma.
    int blurFrom = -1, blurTo = -1;
    double blurSigma = 0;
};

struct SynthLoopTruth {
    std::vector<std::pair<double, double>> centreLine; // frame-0 coordinates, about 2 pixels apart
    double speed = 0;                                  // pixels of arc length per frame (0 when stopped)
    int direction = 1;
    bool stopped = false;
    double baseWidth = 0;
    double wavePeriod = 0; // frames
    double wavePhase = 0;  // radians
};

struct SynthFrameTruth {
    int x = 0, y = 0;           // header offsets laying the frame over frame 0
    double blur = 0;            // Gaussian sigma
    std::vector<double> widths; // each loop's width in this frame
};

class SynthVideo {
public:
    // False when the parameters are out of range (size 16 to 4096, 1 to 100000
    // frames, non-negative amounts, stopped 0..1).
    bool start(const SynthVideoParams& params);
    // Frame i as a grey image of the video's size.
    bool renderFrame(int i, CZRimage& out) const;

    const SynthVideoParams& params() const { return params_; }
    const std::vector<SynthLoopTruth>& loops() const { return loops_; }
    const std::vector<SynthFrameTruth>& frames() const { return frames_; }

private:
    // A limb below the apex: its axis meanders gently about x, the
    // meander growing in over its first wavelength so it joins the apex smoothly.
    struct Limb {
        double x = 0, wave = 0, waveLength = 1, phase = 0;
        std::vector<double> arc; // arc length from the apex's end down to each RowStep
        double length = 0;       // arc length down to the foot
        double axisAt(double below) const;
        double arcAt(double below) const;
        double belowAt(double arc) const;
    };
    struct Loop {
        double x = 0, apexY = 0, footY = 0, radius = 0; // world coordinates
        Limb limbs[2];                                  // up the first, down the second
        double length = 0;                              // arc length
        double depth = 0;
        // Cell density of the column (0 plasma .. 1 packed) along the arc at
        // frame 0, one value per DensityStep pixels.
        std::vector<float> density;
    };
    void pointAt(const Loop& loop, double s, double& x, double& y) const;
    // The density at arc position s of frame i.
    double densityAt(const Loop& loop, const SynthLoopTruth& truth, double s, int i) const;

    SynthVideoParams params_;
    int margin_ = 0;
    std::vector<float> skin_; // the world's skin, (width + 2 margin) x (height + 2 margin)
    int worldWidth_ = 0, worldHeight_ = 0;
    std::vector<Loop> geometry_;
    std::vector<SynthLoopTruth> loops_;
    std::vector<SynthFrameTruth> frames_;
};
