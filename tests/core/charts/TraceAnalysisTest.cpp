/*
 * Checks the trace analysis and spectrum functions on small hand-built traces, comparing raw
 * samples or result fields with values worked out by hand. Each test also pins down edge cases
 * such as ring-buffer order, shortened windows at the ends, clipped ranges and the inputs a
 * function refuses.
 */
#include "ChartTestSupport.h"

#include "core/charts/TraceAnalysis.h"
#include "core/charts/TraceSpectrum.h"

#include <cmath>
#include <numbers>

namespace {

std::vector<double> samplesOf(const ZRTrace& t) {
    return rawValues(t);
}

TEST(TraceAnalysis, DifferentiateAveragesEachStepWithThePreviousResult) {
    // Raw steps are 1, 3, 5: the first and last outputs are the first and last steps, and each
    // middle one is the mean of its step and the output before it, (3 + 1) / 2 = 2 and (5 + 2) / 2
    // = 3.5.
    auto t = doubleTrace({0, 1, 4, 9}, "y");
    t->xStep = 0.5;
    t->yUnits = "mm";
    t->xUnits = "s";
    t->yZero = 3;
    auto d = differentiateTrace(*t);
    ASSERT_TRUE(d);
    EXPECT_EQ(samplesOf(*d), (std::vector<double>{1, 2, 3.5, 5}));
    EXPECT_EQ(d->name, "dy/dx of y");
    EXPECT_EQ(d->yUnits, "mm/s");
    EXPECT_EQ(d->yFactor, 2.0); // slope per x unit
    // An offset drops out of a difference, so yZero 3 is not carried over.
    EXPECT_EQ(d->yZero, 0.0);

    // Two samples give one step, used for both outputs; fewer than two give no trace.
    EXPECT_EQ(samplesOf(*differentiateTrace(*doubleTrace({2, 5}))), (std::vector<double>{3, 3}));
    EXPECT_FALSE(differentiateTrace(*doubleTrace({2})));
    EXPECT_FALSE(differentiateTrace(*doubleTrace({})));
}

TEST(TraceAnalysis, RingBufferIsReadFromItsOldestSample) {
    // Stored 9, 0, 1, 4 with the oldest at index 1: in time order 0, 1, 4, 9.
    auto t = doubleTrace({9, 0, 1, 4});
    t->circular = 1;
    t->origin = 1;
    // Reading from the oldest sample yields the same values as the linear case, and the result is
    // stored unrolled.
    EXPECT_EQ(samplesOf(*differentiateTrace(*t)), (std::vector<double>{1, 2, 3.5, 5}));
    auto d = differentiateTrace(*t);
    EXPECT_EQ(d->circular, 0);
    EXPECT_EQ(d->origin, 0);
}

TEST(TraceAnalysis, SmoothingIsACentredAverageThatShrinksAtTheEnds) {
    auto t = doubleTrace({0, 0, 6, 0, 0, 3});
    // At index 1 the window averages 0, 0, 6 to 2; at index 0 only two samples exist, and at the
    // end 0 and 3 give 1.5.
    EXPECT_EQ(samplesOf(*smoothTrace(*t, 3)), (std::vector<double>{0, 2, 2, 2, 1, 1.5}));
    EXPECT_EQ(samplesOf(*smoothTrace(*t, 4)), samplesOf(*smoothTrace(*t, 5))); // an even window grows by one
    EXPECT_EQ(samplesOf(*smoothTrace(*t, 1)), samplesOf(*t));
    // A window wider than the trace averages all six samples everywhere, 9 / 6 = 1.5.
    EXPECT_EQ(samplesOf(*smoothTrace(*t, 99)), std::vector<double>(6, 1.5));
    EXPECT_FALSE(smoothTrace(*t, 0));
}

TEST(TraceAnalysis, LowPassKeepsSlowSignalsAndRemovesFastOnes) {
    std::vector<double> taps = lowPassTaps(0.05);
    // Taps summing to 1 give unit gain at zero frequency, which is why the constant signal below
    // passes exactly.
    EXPECT_EQ(taps.size() % 2, 1u);
    double sum = 0;
    for (double h : taps) sum += h;
    EXPECT_NEAR(sum, 1.0, 1e-12);

    // 1 kHz sampling: 5 Hz passes, 200 Hz is removed, a constant stays exactly.
    std::vector<double> slow(2000), fast(2000), level(2000, 7.0);
    for (size_t i = 0; i < slow.size(); ++i) {
        slow[i] = std::sin(2 * std::numbers::pi * 5 * i / 1000.0);
        fast[i] = std::sin(2 * std::numbers::pi * 200 * i / 1000.0);
    }
    auto amplitude = [](const std::vector<double>& v) {
        double peak = 0;
        for (size_t i = 500; i < 1500; ++i) peak = std::max(peak, std::fabs(v[i]));
        return peak;
    };
    for (auto* signal : {&slow, &fast, &level}) {
        auto t = doubleTrace(*signal);
        t->xStep = 0.001;
        FilterOutcome out = lowPassTrace(*t, 50.0);
        ASSERT_TRUE(out.trace) << out.error;
        std::vector<double> y = samplesOf(*out.trace);
        if (signal == &slow) {
            EXPECT_NEAR(amplitude(y), 1.0, 0.02);
        } else if (signal == &fast) {
            EXPECT_LT(amplitude(y), 0.01);
        } else {
            for (double v : y) ASSERT_NEAR(v, 7.0, 1e-9);
        }
    }
    auto t = doubleTrace(slow);
    t->xStep = 0.001;
    // xStep 0.001 means 1000 Hz sampling, so 500 Hz is the limit, and the error text names it.
    EXPECT_FALSE(lowPassTrace(*t, 500.0).trace); // at Nyquist
    EXPECT_FALSE(lowPassTrace(*t, -1.0).trace);
    EXPECT_NE(lowPassTrace(*t, 600.0).error.find("500"), std::string::npos);
}

TEST(TraceAnalysis, StatisticsOfARangeInUserUnits) {
    auto t = doubleTrace({1, 2, 3, 4, 10});
    t->yFactor = 2;
    t->yZero = 1;
    t->xStep = 0.5;
    // Indices 1 to 3, end excluded, hold raw 2, 3, 4, shown as 2 * raw + 1 = 5, 7, 9; sd divides
    // the squared deviations 4, 0, 4 by 3.
    std::optional<TraceStats> s = traceStats(*t, {1, 4});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 3u);
    EXPECT_DOUBLE_EQ(s->mean, 7.0); // 5, 7, 9
    EXPECT_NEAR(s->sd, std::sqrt(8.0 / 3.0), 1e-12);
    EXPECT_EQ(s->minimum, 5);
    EXPECT_EQ(s->maximum, 9);
    EXPECT_EQ(s->xFrom, 0.5);
    EXPECT_EQ(s->xTo, 1.5);
    EXPECT_EQ(s->xOfMax, 1.5);
    // The area is the sum of the values times xStep: (5 + 7 + 9) * 0.5 = 10.5.
    EXPECT_DOUBLE_EQ(s->area, 10.5);
    EXPECT_FALSE(traceStats(*t, {4, 4}));
    EXPECT_EQ(traceStats(*t, {3, 99})->count, 2u);
}

TEST(TraceAnalysis, SelectionInXBecomesASampleRange) {
    auto t = doubleTrace(std::vector<double>(10, 0));
    t->xStep = 0.1;
    t->startMs = 1000; // first sample at x = 1
    // Sample i sits at x = 1 + 0.1 * i, and the ends may be given in either order.
    SampleRange r = rangeOfX(*t, 1.35, 1.1);
    EXPECT_EQ(r.first, 1u);
    EXPECT_EQ(r.last, 4u);
    EXPECT_EQ(rangeOfX(*t, 0, 5).count(), 10u);
    EXPECT_TRUE(rangeOfX(*t, 3, 5).empty());
    // (1.26 - 1) / 0.1 = 2.6 rounds to sample 3; an x before the start clamps to 0.
    EXPECT_EQ(sampleNearX(*t, 1.26), 3u);
    EXPECT_EQ(sampleNearX(*t, -4), 0u);
}

TEST(TraceAnalysis, GoldenSearchFindsThePeakOfAUnimodalTrace) {
    std::vector<double> y(1000);
    for (size_t i = 0; i < y.size(); ++i) y[i] = -std::pow(double(i) - 613.0, 2);
    GoldenSearchResult r = goldenSearchTrace(*doubleTrace(y));
    EXPECT_NEAR(r.position, 613, 1);
    // Golden-section steps keep about 0.618 of the interval, so 1000 samples narrow to one in
    // roughly 15 steps.
    EXPECT_LT(r.evaluations, 30);
    EXPECT_EQ(r.value, y[size_t(r.position)]);
    EXPECT_EQ(goldenSearchTrace(*doubleTrace({})).evaluations, 0);
    EXPECT_EQ(goldenSearchTrace(*doubleTrace({4})).position, 0);
}

TEST(TraceSpectrum, SinePeaksAtItsFrequencyAndKeepsItsPower) {
    // 100 Hz sampling, 12.5 Hz sine of amplitude 2 (power 2) on an offset.
    std::vector<double> y(4096);
    for (size_t i = 0; i < y.size(); ++i) y[i] = 5 + 2 * std::sin(2 * std::numbers::pi * 12.5 * i / 100.0);
    auto t = doubleTrace(y, "v");
    t->xStep = 0.01;
    t->xUnits = "s";
    t->yUnits = "mV";
    SpectrumOutcome out = powerSpectrum(*t, wholeRange(*t));
    ASSERT_TRUE(out.trace) << out.error;
    const ZRTrace& psd = *out.trace;
    // 513 bins is 1024 / 2 + 1, matching the bin spacing of 100 / 1024 Hz checked next.
    EXPECT_EQ(psd.size(), 513u);
    EXPECT_DOUBLE_EQ(psd.xStep, 100.0 / 1024);
    EXPECT_EQ(psd.xUnits, "Hz");
    EXPECT_EQ(psd.yUnits, "mV^2/Hz");
    EXPECT_EQ(psd.name, "PSD of v");
    std::vector<double> d = rawValues(psd);
    size_t peak = size_t(std::max_element(d.begin(), d.end()) - d.begin());
    EXPECT_EQ(peak, 128u); // 12.5 Hz / (100 / 1024 Hz)
    double power = 0;
    // Density times bin width, summed, gives the total power, 2 * 2 / 2 = 2 for this sine.
    for (double v : d) power += v * psd.xStep;
    EXPECT_NEAR(power, 2.0, 0.05);
    EXPECT_LT(d[0], 1e-6); // the mean is removed

    // Three samples are refused, as is a trace without an x step.
    EXPECT_FALSE(powerSpectrum(*doubleTrace({1, 2, 3}), {0, 3}).trace);
    auto noStep = doubleTrace(y);
    noStep->xStep = 0;
    EXPECT_FALSE(powerSpectrum(*noStep, wholeRange(*noStep)).trace);
}

} // namespace
