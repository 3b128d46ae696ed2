// Movement-correction runs over movies with known movement: the engines, the
// reference rules, rebasing and retrying, the run's limits and its log.

#include "AmcTestSupport.h"

#include "core/dynamic/Amc.h"
#include "core/dynamic/AmcFast.h"
#include "core/synth/SynthVideo.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Runs to the end; returns the number of steps taken.
int runAll(AmcRun& run) {
    int steps = 0;
    while (run.step()) ++steps;
    return steps;
}

std::string engineName(int engine) {
    return engine == AmcEngine::Whole ? "whole" : engine == AmcEngine::Regions ? "regions" : "block";
}

// Records every frame of a synthetic video into a memory movie, as the camera would.
void recordSynthVideo(const SynthVideo& video, const SynthVideoParams& p, CZRMovie& movie) {
    StillAcquisition acquisition;
    setMovieAcquisition(&acquisition);
    movie.loop = 0;
    ASSERT_TRUE(movie.Record(p.frames, "", 0, 0, 0, p.width, p.height, false));
    CZRimage frame;
    for (int i = 0; i < p.frames; ++i) {
        video.renderFrame(i, frame);
        movie.addImage(&frame, FieldMode::Frame, true);
    }
    movie.stopRecording();
    setMovieAcquisition(nullptr);
}
} // namespace

TEST(AmcRunTest, EnginesAndReferenceRulesFindEveryOffset) {
    // Small moves (within every limit) and a drift that leaves the limits of
    // the first frame, so Auto must rebase on the way.
    std::vector<std::pair<int, int>> moves = randomWalk(12, 2, 4, 5);
    for (int i = 0; i < 8; ++i) moves.emplace_back(moves.back().first + 3, moves.back().second - 2);
    struct Case {
        int engine, reference;
    };
    const Case cases[] = {
        {AmcEngine::Whole, AmcReference::Auto},     {AmcEngine::Whole, AmcReference::Previous},
        {AmcEngine::Whole, AmcReference::First},    {AmcEngine::Block, AmcReference::Auto},
        {AmcEngine::Block, AmcReference::Previous}, {AmcEngine::Block, AmcReference::First}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engineName(c.engine) + " reference " + std::to_string(c.reference));
        ShakenMovie shaken(128, 96, moves);
        AmcSettings settings;
        settings.newRgnOld = c.engine;
        settings.basemethod = c.reference;
        settings.range = 25; // the drift reaches 24 pixels
        AmcRun run(shaken.movie, settings, -1, -1);
        ASSERT_TRUE(run.start()) << run.error();
        EXPECT_EQ(runAll(run), int(moves.size()) - 2);
        const std::vector<int> rebases = settings.rebases;
        EXPECT_TRUE(run.finish());
        EXPECT_FALSE(settings.running());
        EXPECT_EQ(shaken.wrongFrames(), 0);
        EXPECT_EQ(shaken.movie.current, 0) << "the run ends on frame 0";
        if (c.reference == AmcReference::First) {
            EXPECT_TRUE(rebases.empty());
        } else if (c.reference == AmcReference::Previous) {
            EXPECT_EQ(rebases.size(), moves.size() - 1);
        } else {
            EXPECT_FALSE(rebases.empty()) << "the drift leaves the limits";
            EXPECT_LT(rebases.size(), moves.size() - 1);
        }
    }
}

TEST(AmcRunTest, ASuddenJumpIsFoundAndTheBaseFollows) {
    // Frame 5 jumps 22 pixels right and 11 down: further than the descent
    // reaches from the last offset, and beyond the rebase limit (20, 15).
    std::vector<std::pair<int, int>> moves = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}};
    for (int i = 0; i < 5; ++i) moves.emplace_back(24 + i % 2, 13 - i % 3);
    ShakenMovie shaken(160, 120, moves, 8);
    AmcSettings settings;
    AmcRun run(shaken.movie, settings, -1, -1);
    ASSERT_TRUE(run.start());
    runAll(run);
    const std::vector<int> rebases = settings.rebases;
    run.finish();
    EXPECT_EQ(shaken.wrongFrames(), 0);
    EXPECT_EQ(rebases, std::vector<int>{5});
}

TEST(AmcRunTest, RegionsEngineBuildsItsBaseFromFramesAndNeverRebases) {
    // Frames 0 and 2 lie at the same place, so regions drawn on either agree.
    const std::vector<std::pair<int, int>> moves = {{0, 0}, {2, 1}, {0, 0}, {5, -3}, {9, -6}, {1, 4}};
    ShakenMovie shaken(128, 96, moves);
    AmcSettings settings;
    settings.newRgnOld = AmcEngine::Regions;
    // One region drawn on frame 2, one on frame 0 that reaches out of the picture.
    const std::vector<AmcRegion> regions = {{32, 24, 72, 56, 2}, {96, 8, 140, 48, 0}};
    AmcRun run(shaken.movie, settings, -1, -1, regions);
    ASSERT_TRUE(run.start()) << run.error();
    EXPECT_EQ(run.engine(), AmcEngine::Regions);
    // The base covers the clipped regions' box and sits at its corner.
    EXPECT_EQ(settings.base.width, 128 - 32);
    EXPECT_EQ(settings.base.height, 56 - 8);
    EXPECT_EQ(settings.base.xOrigin, 32);
    EXPECT_EQ(settings.base.yOrigin, 8);
    EXPECT_EQ(settings.regions[1], (AmcRegion{64, 0, 96, 40, 0}));
    // The first region comes from frame 2.
    CZRimage frame2;
    shaken.movie.getImage(2, frame2);
    EXPECT_EQ(settings.base.row(16)[0], frame2.row(24)[32]);
    runAll(run);
    EXPECT_TRUE(settings.rebases.empty());
    ASSERT_TRUE(run.finish());
    ASSERT_NE(run.regionsBase(), nullptr);
    EXPECT_EQ(run.regionsBase()->width, 96);
    EXPECT_EQ(shaken.wrongFrames(), 0);
}

TEST(AmcRunTest, RegionsWithoutRectanglesFallBackToTheWholeImage) {
    ShakenMovie shaken(64, 48, {{0, 0}, {1, 1}, {2, 0}});
    AmcSettings settings;
    settings.newRgnOld = AmcEngine::Regions;
    for (const std::vector<AmcRegion>& regions :
         {std::vector<AmcRegion>{}, std::vector<AmcRegion>{{200, 200, 260, 240, 0}}}) {
        AmcRun run(shaken.movie, settings, -1, -1, regions);
        ASSERT_TRUE(run.start()) << run.error();
        EXPECT_EQ(run.engine(), AmcEngine::Whole);
        EXPECT_EQ(settings.regions.size(), 1u);
        run.finish();
        EXPECT_EQ(run.regionsBase(), nullptr);
    }
}

TEST(AmcRunTest, RunLimitsAndRefusals) {
    ShakenMovie shaken(64, 48, {{0, 0}, {1, 0}, {2, 1}, {3, 1}});
    AmcSettings settings;
    settings.autothreshold = false;
    settings.threshold = 15;
    {
        // A run over one frame aligns nothing.
        AmcRun run(shaken.movie, settings, 2, 3);
        ASSERT_TRUE(run.start());
        EXPECT_DOUBLE_EQ(settings.thresholdsq, 225.0);
        EXPECT_FALSE(run.step());
        run.finish();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(shaken.found(i), std::make_pair(0, 0));
    }
    {
        // A second start while running is refused, and so is an empty movie.
        AmcRun run(shaken.movie, settings, -1, -1);
        ASSERT_TRUE(run.start());
        AmcRun second(shaken.movie, settings, -1, -1);
        EXPECT_FALSE(second.start());
        EXPECT_FALSE(second.error().empty());
        EXPECT_EQ(run.progressText(), "aligning image 1 of range 0 to 4 to image 0");
        // Cancel ends the run at the next step and keeps what was aligned.
        EXPECT_TRUE(run.step());
        run.cancel();
        EXPECT_FALSE(run.step());
        EXPECT_FALSE(run.finish());
        EXPECT_FALSE(settings.running());
        EXPECT_EQ(shaken.found(1), shaken.expected(1));
        EXPECT_EQ(shaken.found(3), std::make_pair(0, 0));
        CZRMovie empty;
        AmcRun none(empty, settings, -1, -1);
        EXPECT_FALSE(none.start());
    }
    {
        // The run starts at the later of the current frame and the range start.
        shaken.movie.selectImage(2);
        AmcRun run(shaken.movie, settings, 1, -1);
        ASSERT_TRUE(run.start());
        EXPECT_EQ(settings.start, 2);
        EXPECT_EQ(settings.baseFrame, 2);
        runAll(run);
        run.finish();
    }
}

TEST(AmcRunTest, AFailedFrameRetriesFromTheLastGoodMatchAndIsReported) {
    const std::vector<std::pair<int, int>> moves = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}};
    ShakenMovie shaken(128, 96, moves);
    shaken.spoil(4, 99);
    AmcSettings settings;
    settings.autothreshold = false;
    settings.threshold = 15;
    AmcRun run(shaken.movie, settings, -1, -1);
    ASSERT_TRUE(run.start());
    runAll(run);
    const std::vector<uint8_t> failed = settings.frameFailed;
    const std::vector<int> rebases = settings.rebases;
    run.finish();
    // Frame 4 fails; the base moves to the last good match (3) and frame 4
    // is tried again; frame 5 then aligns against frame 3.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(failed[size_t(i)], i == 4 ? 1 : 0) << i;
    ASSERT_FALSE(rebases.empty());
    EXPECT_EQ(rebases[0], 3);
    for (int i : {1, 2, 3, 5, 6}) EXPECT_EQ(shaken.found(i), shaken.expected(i)) << i;
}

TEST(AmcRunTest, TheLogRecordsTheRun) {
    TempDir dir;
    const std::string file = dir.file("shaken.mve");
    ShakenMovie shaken(64, 48, {{0, 0}, {1, 0}, {2, 1}}, 3, file);
    ASSERT_EQ(shaken.movie.count, 3);
    AmcSettings settings;
    settings.autothreshold = false;
    settings.threshold = 15;
    settings.basemethod = AmcReference::Previous;
    AmcRun run(shaken.movie, settings, -1, -1);
    ASSERT_TRUE(run.start());
    runAll(run);
    EXPECT_FALSE(shaken.movie.amcLog.is_open()) << "the last step closes the log";
    run.finish();
    const std::string log = readFileText(file + ".amclog.txt");
    for (const char* line :
         {"method,0\n", "width,64\n", "height,48\n", "start,0\n", "end,3\n", "threshold,15.0\n",
          "thresholdsq,225.0\n", "limit,50.0\n", "limitx,8\n", "limity,6\n", "offset,0,0\n", "16,12,48,36\n",
          "amc,1,to,0\n", "bin3,", "REBASE TO,1,1,0\n", "amc,2,to,1\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // A new run starts the log afresh.
    AmcRun again(shaken.movie, settings, -1, -1);
    ASSERT_TRUE(again.start());
    again.finish();
    EXPECT_EQ(readFileText(file + ".amclog.txt").find("amc,1,to,0"), std::string::npos);
}

TEST(AmcRunTest, ShakenSyntheticNailfoldVideoIsAlignedExactly) {
    // The camera walks up to 3 pixels a frame with noise of 4 grey levels,
    // the blood standing still or flowing (its gaps move several pixels
    // between frames): the fast engine's offsets must be exact; the block
    // matching's (a sparse grid of low-passed samples) within a pixel, and
    // exact on still blood.
    for (double flow : {0.0, 2.0}) {
        SCOPED_TRACE(flow);
        SynthVideoParams p;
        p.seed = 4;
        p.frames = 24;
        p.width = 320;
        p.height = 240;
        p.shake = 3;
        p.noise = 4;
        p.flow = flow;
        SynthVideo video;
        ASSERT_TRUE(video.start(p));
        CZRMovie movie;
        ASSERT_NO_FATAL_FAILURE(recordSynthVideo(video, p, movie));
        for (int engine : {AmcEngine::Whole, AmcEngine::Block}) {
            SCOPED_TRACE(engineName(engine));
            movie.setOffsets(0, 0, 0, -1);
            movie.selectImage(0);
            AmcSettings settings;
            settings.newRgnOld = engine;
            AmcRun run(movie, settings, -1, -1);
            ASSERT_TRUE(run.start());
            runAll(run);
            run.finish();
            int wrong = 0, farOff = 0;
            for (int i = 0; i < p.frames; ++i) {
                const FrameHeader h = movie.frameHeader(i);
                const SynthFrameTruth& t = video.frames()[size_t(i)];
                const int error = std::max(std::abs(h.x - t.x), std::abs(h.y - t.y));
                wrong += error > 0;
                farOff += error > 1;
            }
            EXPECT_EQ(farOff, 0);
            if (engine == AmcEngine::Whole || flow == 0) {
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

TEST(AmcRunTest, ASuddenJumpOfTheCameraIsFoundAgain) {
    // 40 pixels right and 20 down between two frames: the fit found from the
    // last offset (the next loop's columns, a few rows along) is far worse
    // than the last frame's, so the whole frame is searched at 1/8.
    SynthVideoParams p;
    p.seed = 1;
    p.frames = 44;
    p.width = 640;
    p.height = 480;
    p.shake = 5;
    p.noise = 4;
    p.jump = 40;
    p.jumpAt = 40;
    SynthVideo video;
    ASSERT_TRUE(video.start(p));
    CZRMovie movie;
    ASSERT_NO_FATAL_FAILURE(recordSynthVideo(video, p, movie));
    AmcSettings settings;
    AmcRun run(movie, settings, -1, -1);
    ASSERT_TRUE(run.start());
    runAll(run);
    run.finish();
    for (int i = 0; i < p.frames; ++i) {
        const FrameHeader h = movie.frameHeader(i);
        EXPECT_EQ(std::make_pair(h.x, h.y),
                  std::make_pair(video.frames()[size_t(i)].x, video.frames()[size_t(i)].y))
            << "frame " << i;
    }
}
