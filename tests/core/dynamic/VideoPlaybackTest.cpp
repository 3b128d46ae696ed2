// Playback: which frame each tick shows, looping, stopping and the step.

#include "core/dynamic/VideoPlayback.h"
#include "core/movie/CZRMovie.h"

#include <gtest/gtest.h>

namespace {
// The frames shown by ticks from `start` until playback stops (at most `limit` ticks).
std::vector<int> play(VideoPlayback& p, int start, int count, int limit = 20) {
    std::vector<int> shown;
    int current = start;
    for (int i = 0; i < limit && p.playing(); ++i) {
        const VideoPlayback::Tick t = p.tick(current, count);
        shown.push_back(t.frame);
        current = t.frame;
    }
    return shown;
}
} // namespace

TEST(VideoPlayback, TicksStopAtTheEndLoopWrapsAndTheStepIsHonoured) {
    struct Case {
        bool loop;
        int doublings;
        int start, count, limit;
        std::vector<int> shown;
    } cases[] = {
        {false, 0, 0, 4, 20, {1, 2, 3, 0}},     // the stopping tick still shows frame 0
        {false, 0, 3, 4, 20, {0}},              //
        {true, 0, 2, 4, 6, {3, 0, 1, 2, 3, 0}}, //
        {false, 1, 0, 5, 20, {2, 4, 0}},        // step 2
        {false, 2, 1, 7, 20, {5, 6, 0}},        // step 4 lands on the last frame, then ends
        {true, 2, 1, 7, 4, {5, 0, 4, 0}},       //
        {false, 0, 0, 1, 20, {0}},              // a single frame
        {false, 0, 0, 0, 20, {0}},              // no frames
    };
    for (const Case& c : cases) {
        VideoPlayback p;
        p.start(c.loop);
        for (int i = 0; i < c.doublings; ++i) p.doubleStep();
        EXPECT_EQ(play(p, c.start, c.count, c.limit), c.shown)
            << c.loop << " " << c.doublings << " " << c.count;
        if (!c.loop) {
            EXPECT_FALSE(p.playing());
        }
    }
}

TEST(VideoPlayback, StartingResetsTheStepAndStoppingClearsTheLoop) {
    VideoPlayback p;
    EXPECT_EQ(p.stepMark(), "");
    p.doubleStep();
    p.doubleStep();
    EXPECT_EQ(p.step(), 4);
    EXPECT_EQ(p.stepMark(), ">>x4");
    p.halveStep();
    p.halveStep();
    p.halveStep();
    EXPECT_EQ(p.step(), 1);
    p.doubleStep();
    p.start(true);
    EXPECT_EQ(p.step(), 1);
    EXPECT_TRUE(p.looping());
    p.stop();
    EXPECT_FALSE(p.looping());
    EXPECT_FALSE(p.playing());

    CZRMovie closed;
    EXPECT_FALSE(VideoPlayback::canPlay(&closed));
    EXPECT_FALSE(VideoPlayback::canPlay(nullptr));
}
