// Quality on a synthetic video where half the loops carry flowing cells and
// half stand still, with a shaking camera (frames at their true offsets) and
// pixel noise: the perfused mask of the automatic threshold holds every
// flowing loop and no stopped one.

#include "FlowTestSupport.h"

#include "core/dynamic/flow/FcfRun.h"
#include "core/synth/SynthVideo.h"

#include <cstdio>

TEST_F(FlowFixture, PerfusedMaskSeparatesFlowingFromStoppedLoops) {
    SynthVideoParams p;
    p.seed = 11;
    p.frames = 60;
    p.width = 320;
    p.height = 240;
    p.shake = 2;
    p.flow = 2;
    p.stopped = 0.5;
    p.noise = 3;
    SynthVideo synth;
    ASSERT_TRUE(synth.start(p));
    CZRimage frame;
    std::vector<CZRimage> frames(size_t(p.frames));
    for (int i = 0; i < p.frames; ++i) ASSERT_TRUE(synth.renderFrame(i, frames[size_t(i)]));
    std::vector<std::pair<int, int>> offsets;
    for (const SynthFrameTruth& t : synth.frames()) offsets.emplace_back(t.x, t.y);
    auto v = video(
        p.frames, p.width, p.height, [&](int i, int x, int y) { return int(frames[size_t(i)].row(y)[x]); },
        offsets);

    FcfRun run(*v, -1, nullptr);
    ASSERT_TRUE(run.start());
    while (run.step()) {
    }
    ASSERT_TRUE(run.finish());
    auto docs = run.takeDocuments();
    ASSERT_EQ(docs.size(), 1u);
    fcfdoc& doc = *docs[0];
    doc.autoThreshold = 1;
    doc.recalculate();

    // Frame-0 coordinates -> canvas: frame 0 lies at its offset minus the canvas origin.
    const int ox = offsets[0].first - doc.image->xOrigin, oy = offsets[0].second - doc.image->yOrigin;
    int flowing = 0, stopped = 0;
    double worstFlowing = 1, worstStopped = 0;
    for (const SynthLoopTruth& loop : synth.loops()) {
        int inside = 0, points = 0;
        for (auto [x, y] : loop.centreLine) {
            const int cx = int(std::lround(x)) + ox, cy = int(std::lround(y)) + oy;
            if (cx < 0 || cy < 0 || cx >= doc.maps.width || cy >= doc.maps.height) continue;
            ++points;
            inside += doc.fcfMap[size_t(cy) * size_t(doc.maps.width) + size_t(cx)] > 0;
        }
        ASSERT_GT(points, 0);
        const double share = double(inside) / points;
        if (loop.stopped) {
            ++stopped;
            worstStopped = std::max(worstStopped, share);
        } else {
            ++flowing;
            worstFlowing = std::min(worstFlowing, share);
        }
    }
    const FcfResults r = doc.results();
    std::printf("[ figures  ] %d flowing loops, least perfused %.0f%% of its centre line; %d stopped, most "
                "perfused %.0f%%; threshold %.2f, FCD %.1f%%\n",
                flowing, 100 * worstFlowing, stopped, 100 * worstStopped, doc.threshold, r.fcdPercent);
    ASSERT_GT(flowing, 0);
    ASSERT_GT(stopped, 0);
    EXPECT_GT(worstFlowing, 0.5);
    EXPECT_LT(worstStopped, 0.1);
}
