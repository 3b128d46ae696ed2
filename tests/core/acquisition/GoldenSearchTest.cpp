#include "core/acquisition/GoldenSearch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(GoldenSearch, ProbesFollowTheSectionRule) {
    GoldenSearch s(10);
    s.init(0, 1000);
    EXPECT_EQ(s.probe(), 381);   // truncate(0.382 x 1000)
    EXPECT_EQ(s.next(5.0), 618); // first value: the other golden point
    EXPECT_EQ(s.next(7.0), 763); // better: lo = 381, x = 618
    EXPECT_EQ(s.lo(), 381);
    EXPECT_EQ(s.best(), 618);
    EXPECT_EQ(s.next(1.0), 526); // worse above: hi = 763
    EXPECT_EQ(s.hi(), 763);
}

TEST(GoldenSearch, ANarrowBracketGivesItsMiddleAndSettles) {
    GoldenSearch s(500);
    s.init(-32512, 32512);
    int32_t probe = s.probe(), evaluations = 0;
    // A focus curve peaking at 1000: the search stops when the probe repeats.
    while (evaluations < 100) {
        ++evaluations;
        const int32_t next = s.next(-std::fabs(probe - 1000.0));
        if (next == probe) break;
        probe = next;
    }
    EXPECT_LT(evaluations, 20);
    EXPECT_LE(s.hi() - s.lo(), 500);
    EXPECT_EQ(probe, s.lo() + (s.hi() - s.lo()) / 2);
    EXPECT_NEAR(probe, 1000, 500);
}

TEST(GoldenSearch, RunnerStopsAtItsEvaluationLimit) {
    int calls = 0;
    auto rising = [&](int32_t) { return double(++calls); };
    EXPECT_EQ(goldenSearchMaximum(0, 1 << 30, 0, rising).evaluations, 42); // settles by itself
    calls = 0;
    GoldenSearchResult r = goldenSearchMaximum(0, 1 << 30, 0, rising, 10);
    EXPECT_EQ(r.evaluations, 10);
    EXPECT_EQ(calls, 10);
}

} // namespace
