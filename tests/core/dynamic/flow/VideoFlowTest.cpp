// The video's other flow commands: rms of the sequence at raw positions,
// speed by rms, flux-conc-speed from the power spectra, the per-pixel FFT
// written as a movie, and the density of a drawn perfused length.

#include "FlowTestSupport.h"

#include "core/analysis/view/ImageTools.h"
#include "core/dynamic/flow/VideoFlow.h"

#include <cmath>

namespace {
// Columns 0..7 flicker between 50 and 150; the rest stays at 100.
int flicker(int i, int x, int) {
    return x < 8 ? (i % 2 ? 150 : 50) : 100;
}

std::unique_ptr<ZBasicDoc> runImage(CDidoRedDoc& v, FlowImageRun::Kind kind, RmsSpeedSettings rms = {},
                                    FftSpeedSettings fft = {}) {
    FlowImageRun run(v, kind, rms, fft);
    if (!run.start()) return nullptr;
    while (run.step()) {
    }
    EXPECT_TRUE(run.finish());
    return run.takeDocument();
}
} // namespace

TEST_F(FlowFixture, RmsOfSequenceTakesFramesWhereTheyLie) {
    // Offsets must not move anything: the same result with and without them.
    for (bool shifted : {false, true}) {
        auto v = video(10, 64, 48, flicker,
                       shifted ? std::vector<std::pair<int, int>>{{0, 0}, {5, 3}}
                               : std::vector<std::pair<int, int>>{});
        v->SetTitle("clip");
        v->setRange(2, 8);
        auto doc = runImage(*v, FlowImageRun::Kind::RmsOfSequence);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetTitle(), "clip rms 2 to 8");
        ASSERT_EQ(doc->image->width, 64);
        ASSERT_EQ(doc->image->height, 48);
        EXPECT_EQ(doc->image->row(10)[3], 50); // 50 and 150 in turn: spread 50
        EXPECT_EQ(doc->image->row(10)[30], 0);
    }
}

TEST_F(FlowFixture, SpeedByRmsIsTheSpreadRatioTimesTheGain) {
    auto v = video(10, 64, 48, flicker);
    v->SetTitle("clip");
    RmsSpeedSettings s;
    s.threshold = 2;
    s.gain = 5;
    auto doc = runImage(*v, FlowImageRun::Kind::SpeedByRms, s);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "clipSpeedBy-rms0to10");
    // Frames 1..9 give the samples: 150, 50, ... and differences +100, -100, ...
    double sx = 0, sx2 = 0, sd = 0, sd2 = 0;
    for (int i = 1; i < 10; ++i) {
        const double x = i % 2 ? 150 : 50, d = i % 2 ? 100 : -100;
        sx += x, sx2 += x * x, sd += d, sd2 += d * d;
    }
    const double want = FcfAccumulator::spread(sd2, sd, 9) * 5 / FcfAccumulator::spread(sx2, sx, 9);
    EXPECT_EQ(doc->image->row(0)[0], int(want));
    EXPECT_EQ(doc->image->row(0)[20], 0); // no spread: below the threshold

    s.threshold = 60; // above the flicker's spread
    doc = runImage(*v, FlowImageRun::Kind::SpeedByRms, s);
    EXPECT_EQ(doc->image->row(0)[0], 0);
}

TEST_F(FlowFixture, FluxConcSpeedFollowsTheFrequency) {
    // Column 0..3: a sine of period 8 frames (bin 4 of 16), 4..7: period 4 (bin 8), the rest still.
    auto v = video(40, 64, 48, [](int i, int x, int) {
        if (x < 4) return int(std::lround(128 + 100 * std::sin(2 * M_PI * i / 8)));
        if (x < 8) return int(std::lround(128 + 100 * std::sin(2 * M_PI * i / 4)));
        return 90;
    });
    v->SetTitle("clip");
    FftSpeedSettings s; // 16 points, bins 1..15
    auto doc = runImage(*v, FlowImageRun::Kind::FftSpeed, {}, s);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "FCF of clip");
    EXPECT_NEAR(doc->image->row(5)[1], 127, 2); // speed = 2 k / n * 255
    EXPECT_NEAR(doc->image->row(5)[5], 255, 2);
    EXPECT_EQ(doc->image->row(5)[30], 0);

    struct Refused {
        int points, frames;
    } refused[] = {{8, 40}, {32, 40}, {64, 40}, {16, 31}};
    for (const Refused& r : refused) {
        auto shortVideo = video(r.frames, 16, 12, flicker);
        s.nfftpts = r.points;
        FlowImageRun run(*shortVideo, FlowImageRun::Kind::FftSpeed, {}, s);
        EXPECT_FALSE(run.start()) << r.points << " points, " << r.frames << " frames";
        EXPECT_FALSE(run.error().empty());
    }
}

TEST_F(FlowFixture, FftPerPixelReplacesTheFirstFramesBySpectra) {
    auto v = video(10, 16, 12, [](int i, int x, int y) { return (i * 37 + x * 11 + y * 5) % 200; });
    v->selectFrame(1);
    std::vector<std::vector<uint8_t>> before;
    for (int i = 1; i < 9; ++i) {
        auto f = frameOf(*v, i);
        before.emplace_back(f->row(3), f->row(3) + 16);
    }
    auto run = std::make_unique<FftPerPixelRun>(*v, 4);
    ASSERT_TRUE(run->start()) << run->error();
    while (run->step()) {
    }
    ASSERT_TRUE(run->finish());
    ASSERT_EQ(v->frameCount(), 8);
    RadixFft fft(4);
    std::vector<uint8_t> samples(8);
    std::vector<double> power(4);
    for (int x = 0; x < 16; ++x) {
        for (int f = 0; f < 8; ++f) samples[size_t(f)] = before[size_t(f)][size_t(x)];
        fft.powerSpectrum(samples, power);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(frameOf(*v, k)->row(3)[x], uint8_t(std::min(power[size_t(k)], 255.0))) << x << " " << k;
        for (int f = 4; f < 8; ++f) EXPECT_EQ(frameOf(*v, f)->row(3)[x], before[size_t(f)][size_t(x)]);
    }

    // Sizes that are no power of 4 and too few frames are refused with a message.
    auto w = video(10, 16, 12, flicker);
    w->selectFrame(3);
    for (int n : {2, 8, 100, 4}) EXPECT_FALSE(fftPerPixelRefusal(*w, n).empty()) << n;
    w->selectFrame(2);
    EXPECT_TRUE(fftPerPixelRefusal(*w, 4).empty());
    w->quiet = false;
    asks.numbers = {8};
    EXPECT_EQ(askFftPerPixelRun(*w), nullptr);
    EXPECT_EQ(asks.askedNumbers.back(), FftPointsQuestion);
}

TEST_F(FlowFixture, DensityOfADrawnLengthPerArea) {
    auto v = video(2, 64, 48, flicker);
    v->calibrated = 1;
    v->xScale = v->yScale = 0.5;
    EXPECT_DOUBLE_EQ(functionalCapillaryDensity(*v, 96), 96 * 1000.0 / (32 * 24));
    v->roi = {0, 0, 20, 10};
    EXPECT_DOUBLE_EQ(functionalCapillaryDensity(*v, 5), 5 * 1000.0 / 50);
    EXPECT_EQ(functionalCapillaryDensityText(100), "functional capillary density = 100.0 ");

    // The line drawn last on the FCD list: 3-4-5 pixels, 2.5 calibrated units.
    EXPECT_FALSE(densityOfLastFcdLine(*v));
    CDimList& list = v->lists[ZBasicDoc::FcdList];
    list.Add({0, 0}, DimKind::Line);
    list.at(0)->AddPoint({30, 40});
    const std::optional<double> density = densityOfLastFcdLine(*v);
    ASSERT_TRUE(density);
    EXPECT_DOUBLE_EQ(*density, 25 * 1000.0 / 50);
    EXPECT_EQ(fcdToolType(), 11);
}
