// The camera's frame conversion (copyrgb32) on a 1280 x 960 frame, colour and
// grey, beside memcpy of the captured frame's bytes; and the synthetic
// camera's frame time beside its 30 fps budget. Ratios are printed at the end
// from interleaved runs.

#include "BenchTiming.h"
#include "core/acquisition/CopyRgb32.h"
#include "core/acquisition/SyntheticCapture.h"
#include "core/image/CZRimage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {
// One captured frame is Width*Height 32-bit words, so memcpy moves 1280*960*4 = 4,915,200 bytes.
constexpr int Width = 1280, Height = 960;

// Every buffer is allocated once, so allocation is never timed. captured feeds both copyrgb32 and
// memcpy, and rendered receives the synthetic camera's frames.
struct Frames {
    std::vector<uint32_t> captured = std::vector<uint32_t>(size_t(Width) * Height);
    std::vector<uint32_t> copyTarget = std::vector<uint32_t>(size_t(Width) * Height);
    CZRimage colour{Width, Height, 0, FieldMode::Frame, ColourSet::Colour};
    CZRimage grey{Width, Height, 0, FieldMode::Frame, ColourSet::Grey};
    SyntheticCapture camera{30.0, false};
    std::vector<uint32_t> rendered = std::vector<uint32_t>(size_t(Width) * Height);
    int next = 0;
    Frames() {
        uint32_t state = 12345;
        // A linear congruential step shifted right by 8. Each word varies and has its top 8 bits
        // zero.
        for (uint32_t& w : captured) w = (state = state * 1664525u + 1013904223u) >> 8;
        camera.initCapture(0, {rendered.data(), Width, Height});
    }
};

// A function-local static, built on its first call. main calls it before the benchmarks, so setup
// is not timed.
Frames& frames() {
    static Frames f;
    return f;
}

void runColour() {
    copyrgb32(frames().captured.data(), Width, frames().colour);
    benchmark::ClobberMemory();
}
void runGrey() {
    copyrgb32(frames().captured.data(), Width, frames().grey);
    benchmark::ClobberMemory();
}
void runMemcpy() {
    Frames& f = frames();
    std::memcpy(f.copyTarget.data(), f.captured.data(), f.captured.size() * 4);
    benchmark::ClobberMemory();
}
void runSynthetic() {
    Frames& f = frames();
    // next increases, so each call renders a new frame number.
    f.camera.render(f.next++, f.rendered.data());
}

void BM_CopyRgb32Colour(benchmark::State& state) {
    for (auto _ : state) runColour();
}
void BM_CopyRgb32Grey(benchmark::State& state) {
    for (auto _ : state) runGrey();
}
void BM_MemcpyCapturedBytes(benchmark::State& state) {
    for (auto _ : state) runMemcpy();
}
void BM_SyntheticFrame(benchmark::State& state) {
    for (auto _ : state) runSynthetic();
}
BENCHMARK(BM_CopyRgb32Colour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyRgb32Grey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyCapturedBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyntheticFrame)->Unit(benchmark::kMicrosecond);

// Our operation and memcpy alternate, so cache and machine load affect both alike.
double speedToMemcpy(const std::function<void()>& ours) {
    // 301 alternating rounds. The result is memcpy's median over ours, so above 1 means ours is
    // faster. For example, memcpy 1.0 ms and ours 2.0 ms gives 0.50, just meeting the goal.
    std::vector<double> timesOurs, timesLimit;
    for (int round = 0; round < 301; ++round) {
        timesOurs.push_back(wallSeconds(ours));
        timesLimit.push_back(wallSeconds(runMemcpy));
    }
    return median(timesLimit) / median(timesOurs);
}

void printRatios() {
    std::printf("copyrgb32 colour 1280x960: speed / memcpy of the captured bytes = %.2f (goal >= 0.5)\n",
                speedToMemcpy(runColour));
    std::printf("copyrgb32 grey 1280x960: speed / memcpy of the captured bytes = %.2f (goal >= 0.5)\n",
                speedToMemcpy(runGrey));
    std::vector<double> times;
    // 61 frames, timed alone because there is no peer. The median is printed in milliseconds.
    for (int i = 0; i < 61; ++i) times.push_back(wallSeconds(runSynthetic));
    std::printf("synthetic camera frame: %.1f ms of the 33.3 ms a frame at 30 fps\n", median(times) * 1000);
}
} // namespace

int main(int argc, char** argv) {
    // Builds the buffers and camera before Google Benchmark starts timing.
    frames();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
