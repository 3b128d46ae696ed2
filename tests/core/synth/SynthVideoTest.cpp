// Synthetic videos: deterministic per seed, frames that agree with their own
// truth (offsets, flowing and stopped cells, widths, focus), bad parameters refused.

#include "core/synth/SynthVideo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
SynthVideoParams small() {
    SynthVideoParams p;
    p.width = 160;
    p.height = 120;
    p.frames = 12;
    p.seed = 5;
    return p;
}

bool same(const CZRimage& a, const CZRimage& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width)) != 0) return false;
    return true;
}

// Sum of |Laplacian|: how sharp a frame is.
double sharpness(const CZRimage& f) {
    double sum = 0;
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
    b.renderFrame(3, fb); // another frame first
    ASSERT_TRUE(a.renderFrame(7, fa));
    ASSERT_TRUE(b.renderFrame(7, fb));
    ASSERT_TRUE(c.renderFrame(7, fc));
    EXPECT_TRUE(same(fa, fb));
    EXPECT_FALSE(same(fa, fc));
    EXPECT_EQ(fa.width, 160);
    EXPECT_EQ(fa.frameNumber, 14);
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
        EXPECT_LE(std::abs(t.x - video.frames()[size_t(i - 1)].x), 3);
        moved += t.x != 0 || t.y != 0;
        // Pixel p of frame i shows what frame 0 shows at p + (x, y).
        for (int y = 8; y < p.height - 8; y += 5)
            for (int x = 8; x < p.width - 8; x += 5) {
                int x0 = x + t.x, y0 = y + t.y;
                if (x0 < 0 || y0 < 0 || x0 >= p.width || y0 >= p.height) continue;
                ASSERT_EQ(frame.row(y)[x], first.row(y0)[x0]) << "frame " << i << " at " << x << "," << y;
            }
    }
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
        EXPECT_EQ(l.speed == 0, l.stopped);
        EXPECT_GE(l.centreLine.size(), 10u);
    }
    EXPECT_EQ(stopped, size_t(std::lround(0.5 * double(loops.size()))));
    CZRimage a, b;
    video.renderFrame(0, a);
    video.renderFrame(5, b);
    for (const SynthLoopTruth& l : loops) {
        int changed = 0;
        for (auto [x, y] : l.centreLine) {
            int px = int(std::lround(x)), py = int(std::lround(y));
            if (px >= 0 && py >= 0 && px < p.width && py < p.height)
                changed += a.row(py)[px] != b.row(py)[px];
        }
        if (l.stopped)
            EXPECT_EQ(changed, 0);
        else
            EXPECT_GT(changed, int(l.centreLine.size()) / 4);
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
    for (size_t i = 0; i < video.frames().size(); ++i)
        EXPECT_NEAR(video.frames()[i].widths[0],
                    std::max(1.0, loop.baseWidth + 1.5 * std::sin(2 * M_PI * double(i) / loop.wavePeriod +
                                                                  loop.wavePhase)),
                    1e-9);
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
    EXPECT_GE(f[4].x - f[3].x, 9);
    EXPECT_GE(f[4].y - f[3].y, 4);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f[size_t(i)].blur, i >= 5 && i < 7 ? 2.5 : 0.6) << i;
}

TEST(SynthVideo, RefusesBadParameters) {
    for (auto change :
         {+[](SynthVideoParams& p) { p.width = 8; }, +[](SynthVideoParams& p) { p.frames = 0; },
          +[](SynthVideoParams& p) { p.stopped = 1.5; }, +[](SynthVideoParams& p) { p.shake = -1; },
          +[](SynthVideoParams& p) { p.noise = NAN; }, +[](SynthVideoParams& p) { p.jump = 500; },
          +[](SynthVideoParams& p) { p.blurSigma = -1; }}) {
        SynthVideoParams p = small();
        change(p);
        EXPECT_FALSE(SynthVideo().start(p));
    }
}
