// Synthetic videos: deterministic per seed, frames that agree with their own
// truth (offsets, flowing and stopped cells, widths, focus), bad parameters refused.

#include "core/synth/SynthVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The tests start from these small values: 160 x 120 pixels, 12 frames, seed 5. Each test changes
// only the fields it needs.
SynthVideoParams small() {
    SynthVideoParams p;
    p.width = 160;
    p.height = 120;
    p.frames = 12;
    p.seed = 5;
    return p;
}

// A byte comparison of width bytes per row; frames of different sizes count as different.
bool same(const CZRimage& a, const CZRimage& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width)) != 0) return false;
    return true;
}

// Sum of |Laplacian|: how sharp a frame is.
double sharpness(const CZRimage& f) {
    double sum = 0;
    // Border pixels are skipped so that every neighbour exists. A 160 x 120 frame sums 158 x 118
    // terms.
    for (int y = 1; y < f.height - 1; ++y)
        for (int x = 1; x < f.width - 1; ++x)
            sum += std::abs(4 * f.row(y)[x] - f.row(y - 1)[x] - f.row(y + 1)[x] - f.row(y)[x - 1] -
                            f.row(y)[x + 1]);
    return sum;
}
} // namespace

TEST(SynthVideo, SameSeedSameFramesInAnyOrder) {
    SynthVideoParams p = small();
    p.noise = 5;
    p.shake = 2;
    SynthVideo a, b, c;
    ASSERT_TRUE(a.start(p));
    ASSERT_TRUE(b.start(p));
    p.seed = 6;
    ASSERT_TRUE(c.start(p));
    CZRimage fa, fb, fc;
    // Rendering frame 3 first on b checks that a frame depends only on its index, not on what was
    // rendered before it.
    b.renderFrame(3, fb); // another frame first
    ASSERT_TRUE(a.renderFrame(7, fa));
    ASSERT_TRUE(b.renderFrame(7, fb));
    ASSERT_TRUE(c.renderFrame(7, fc));
    EXPECT_TRUE(same(fa, fb));
    EXPECT_FALSE(same(fa, fc));
    EXPECT_EQ(fa.width, 160);
    // frameNumber is not the index: index 7 is stamped 14.
    EXPECT_EQ(fa.frameNumber, 14);
    // Index 12 is one past the last of 12 frames and is refused.
    EXPECT_FALSE(a.renderFrame(12, fa));
}

TEST(SynthVideo, OffsetsLayEveryFrameOverFrameZero) {
    SynthVideoParams p = small();
    p.shake = 3;
    p.flow = 0; // only the camera moves
    SynthVideo video;
    ASSERT_TRUE(video.start(p));
    CZRimage first, frame;
    video.renderFrame(0, first);
    int moved = 0;
    for (int i = 1; i < p.frames; ++i) {
        video.renderFrame(i, frame);
        const SynthFrameTruth& t = video.frames()[size_t(i)];
        // Consecutive x offsets differ by at most the shake of 3 pixels.
        EXPECT_LE(std::abs(t.x - video.frames()[size_t(i - 1)].x), 3);
        moved += t.x != 0 || t.y != 0;
        // Pixel p of frame i shows what frame 0 shows at p + (x, y).
        for (int y = 8; y < p.height - 8; y += 5)
            for (int x = 8; x < p.width - 8; x += 5) {
                // Moves the sample point into frame 0's coordinates. Points that land outside
                // frame 0 are skipped, not failed.
                int x0 = x + t.x, y0 = y + t.y;
                if (x0 < 0 || y0 < 0 || x0 >= p.width || y0 >= p.height) continue;
                ASSERT_EQ(frame.row(y)[x], first.row(y0)[x0]) << "frame " << i << " at " << x << "," << y;
            }
    }
    // At least one frame must really be offset, or the pixel comparison above would prove nothing.
    EXPECT_GT(moved, 0);
}

TEST(SynthVideo, CellsFlowAlongMovingLoopsOnly) {
    SynthVideoParams p = small();
    p.stopped = 0.5;
    p.flow = 2;
    SynthVideo video;
    ASSERT_TRUE(video.start(p));
    const auto& loops = video.loops();
    ASSERT_GE(loops.size(), 2u);
    size_t stopped = 0;
    for (const SynthLoopTruth& l : loops) {
        stopped += l.stopped;
        // A loop counts as stopped exactly when its speed is 0.
        EXPECT_EQ(l.speed == 0, l.stopped);
        EXPECT_GE(l.centreLine.size(), 10u);
    }
    // The count is the rounded fraction. With 5 loops, for example, lround(2.5) gives 3 stopped,
    // since halves round away from zero.
    EXPECT_EQ(stopped, size_t(std::lround(0.5 * double(loops.size()))));
    CZRimage a, b;
    video.renderFrame(0, a);
    video.renderFrame(5, b);
    for (const SynthLoopTruth& l : loops) {
        int changed = 0;
        for (auto [x, y] : l.centreLine) {
            // Centre-line points are rounded to pixels, and any point outside the frame is left
            // out.
            int px = int(std::lround(x)), py = int(std::lround(y));
            if (px >= 0 && py >= 0 && px < p.width && py < p.height)
                changed += a.row(py)[px] != b.row(py)[px];
        }
        // Over five frames a stopped loop must not change at all. A flowing loop must change at
        // more than a quarter of its centre-line points.
        if (l.stopped)
            EXPECT_EQ(changed, 0);
        else
            EXPECT_GT(changed, int(l.centreLine.size()) / 4);
    }
}

// The column is dark and continuous (packed cells), and its pattern of gaps
// moves along the centre line by the loop's speed and direction per frame.
TEST(SynthVideo, ColumnPatternTravelsAtTheLoopsSpeed) {
    SynthVideoParams p = small();
    p.width = 320;
    p.height = 240;
    p.flow = 1.5;
    const int later = 4;
    SynthVideo video;
    ASSERT_TRUE(video.start(p));
    CZRimage a, b;
    video.renderFrame(0, a);
    video.renderFrame(later, b);
    auto grey = [&](const CZRimage& f, double x, double y) {
        return double(f.row(int(std::lround(y)))[int(std::lround(x))]);
    };
    int checked = 0;
    for (const SynthLoopTruth& l : video.loops()) {
        const auto& line = l.centreLine;
        // Along the first limb's upper half (centre-line points are 2 pixels apart).
        const size_t from = line.size() / 8, to = line.size() * 3 / 8;
        std::vector<double> v0, v1;
        for (size_t j = from; j < to; ++j) {
            v0.push_back(grey(a, line[j].first, line[j].second));
            v1.push_back(grey(b, line[j].first, line[j].second));
        }
        // Dark along most of its length: the median lies well below the skin beside it.
        std::vector<double> sorted = v0;
        // nth_element puts the median into the middle slot without sorting the whole copy.
        std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 2), sorted.end());
        const auto [mx, my] = line[(from + to) / 2];
        // The reference grey is read three base widths to the left of the midpoint, on skin beside
        // the column.
        EXPECT_LT(sorted[sorted.size() / 2], 0.75 * grey(a, mx - 3 * l.baseWidth, my));
        // The travel (pixels of arc) that best maps frame 0 onto the later frame.
        double best = 1e300, found = 0;
        // Tries every travel from -16 to 16 pixels in quarter-pixel steps and keeps the one with
        // the least mean squared difference.
        for (double travel = -16; travel <= 16; travel += 0.25) {
            double sum = 0;
            int n = 0;
            for (size_t j = 0; j < v1.size(); ++j) {
                // Pixels are halved into index steps. A travel of 3, for example, samples frame 0
                // at j - 1.5, between two points, and interpolates linearly.
                const double u = double(j) - travel / 2; // in steps of 2 pixels
                const int k = int(std::floor(u));
                // Samples that fall off either end of v0 are left out, and n counts only the rest.
                if (k < 0 || k + 1 >= int(v0.size())) continue;
                const double v = v0[size_t(k)] + (v0[size_t(k) + 1] - v0[size_t(k)]) * (u - k);
                sum += (v1[j] - v) * (v1[j] - v);
                ++n;
            }
            // More than 10 overlapping samples are required, so a large travel with little overlap
            // cannot win on a few points.
            if (n > 10 && sum / n < best) {
                best = sum / n;
                found = travel;
            }
        }
        // The expected travel is signed speed times frames. Direction -1 with speed 1.5 over 4
        // frames, for example, gives -6 pixels, and the match must be within 1.
        EXPECT_NEAR(found, l.direction * l.speed * later, 1.0);
        ++checked;
    }
    // At least three loops must have been checked.
    EXPECT_GE(checked, 3);
}

// Each frame has noise of its own: no frame's noise is another's shifted by a
// few pixels, which a movement correction would take for the scene's motion.
TEST(SynthVideo, FramesHaveIndependentNoise) {
    SynthVideoParams p = small();
    // With no flow, the clean and noisy videos differ only by their noise.
    p.flow = 0;
    SynthVideo clean, noisy;
    ASSERT_TRUE(clean.start(p));
    p.noise = 5;
    ASSERT_TRUE(noisy.start(p));
    // The noise of a frame, pixel by pixel in rows (the scene is mid-grey
    // enough that nothing clips).
    auto noiseOf = [&](int i) {
        CZRimage a, b;
        clean.renderFrame(i, a);
        noisy.renderFrame(i, b);
        std::vector<double> n;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n.push_back(double(b.row(y)[x]) - double(a.row(y)[x]));
        return n;
    };
    const std::vector<double> first = noiseOf(0);
    for (int i = 1; i < 5; ++i) {
        const std::vector<double> other = noiseOf(i);
        // Both directions are tried for lags 0 to 3; at lag 0 the two directions give the same
        // sum.
        for (size_t lag = 0; lag < 4; ++lag)
            for (bool later : {false, true}) {
                const std::vector<double>&a = later ? other : first, &b = later ? first : other;
                double ab = 0, aa = 0, bb = 0;
                for (size_t k = 0; k + lag < a.size(); ++k) {
                    ab += a[k] * b[k + lag];
                    aa += a[k] * a[k];
                    bb += b[k + lag] * b[k + lag];
                }
                // A normalised cross-correlation. Its magnitude must stay below 0.1, so the two
                // noise fields are nearly unrelated at that shift.
                EXPECT_LT(std::abs(ab) / std::sqrt(aa * bb), 0.1)
                    << "frame " << i << ", " << lag << " pixels";
            }
    }
}

TEST(SynthVideo, WidthsAndFocusFollowTheirTruth) {
    SynthVideoParams p = small();
    p.widthWave = 1.5;
    p.focusDrift = true;
    p.flow = 0;
    SynthVideo video;
    ASSERT_TRUE(video.start(p));
    const SynthLoopTruth& loop = video.loops()[0];
    // Each frame's first width is base + 1.5 sin(2πi/period + phase), floored at 1. A base of 2 at
    // the sine's minimum, for example, would give 0.5 and is reported as 1.
    for (size_t i = 0; i < video.frames().size(); ++i)
        EXPECT_NEAR(video.frames()[i].widths[0],
                    std::max(1.0, loop.baseWidth + 1.5 * std::sin(2 * M_PI * double(i) / loop.wavePeriod +
                                                                  loop.wavePhase)),
                    1e-9);
    // With focus drift, frame 5 carries more blur than frame 0. The rendered frames must show it:
    // frame 0's Laplacian sum must exceed 1.5 times frame 5's.
    EXPECT_LT(video.frames()[0].blur, video.frames()[5].blur);
    CZRimage sharp, soft;
    video.renderFrame(0, sharp);
    video.renderFrame(5, soft);
    EXPECT_GT(sharpness(sharp), 1.5 * sharpness(soft));
}

TEST(SynthVideo, AJumpAndABlurredStretchShowInTheTruth) {
    SynthVideoParams p = small();
    p.frames = 8;
    p.shake = 1;
    p.jump = 10;
    p.jumpAt = 4;
    p.blurSigma = 2.5;
    p.blurFrom = 5;
    p.blurTo = 7;
    SynthVideo video;
    ASSERT_TRUE(video.start(p));
    const auto& f = video.frames();
    // The jump of 10 appears between frames 3 and 4. Nine pixels in x are required to allow for a
    // shake of 1, and only 4 in y.
    EXPECT_GE(f[4].x - f[3].x, 9);
    EXPECT_GE(f[4].y - f[3].y, 4);
    // blurTo is exclusive, so only frames 5 and 6 carry 2.5; the other frames keep 0.6.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f[size_t(i)].blur, i >= 5 && i < 7 ? 2.5 : 0.6) << i;
}

TEST(SynthVideo, RefusesBadParameters) {
    // Unary plus turns each captureless lambda into a function pointer, so the braced list has a
    // single element type.
    for (auto change :
         {+[](SynthVideoParams& p) { p.width = 8; }, +[](SynthVideoParams& p) { p.frames = 0; },
          +[](SynthVideoParams& p) { p.stopped = 1.5; }, +[](SynthVideoParams& p) { p.shake = -1; },
          +[](SynthVideoParams& p) { p.noise = NAN; }, +[](SynthVideoParams& p) { p.jump = 500; },
          +[](SynthVideoParams& p) { p.blurSigma = -1; }}) {
        SynthVideoParams p = small();
        change(p);
        // Each change, made alone on the valid small() values, must make start fail.
        EXPECT_FALSE(SynthVideo().start(p));
    }
}
