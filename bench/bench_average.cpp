// "Average whole sequence" beside its limit: 300 grey frames of 1280 x 960 at
// small offsets, read from a movie file (in the page cache) and accumulated
// as the video document does it, against memcpy of the same bytes. The
// throughput ratio (goal >= 0.5) is printed at the end from interleaved runs
// (medians).

#include "BenchTiming.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/focus/AverageRuns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

namespace {
constexpr int Width = 1280, Height = 960, Frames = 300;

std::string moviePath() {
    return (std::filesystem::temp_directory_path() / "orvalis-bench-average.mve").string();
}

void putWords(std::FILE* f, std::initializer_list<int32_t> words) {
    for (int32_t w : words) std::fwrite(&w, 4, 1, f);
}

void material() {
    std::mt19937 random(3);
    std::FILE* f = std::fopen(moviePath().c_str(), "wb");
    putWords(f, {-23, -2, 36, 0, 0, Width, Height, 0, 0, 0});
    std::vector<uint8_t> frame(size_t(Width) * Height);
    for (int i = 0; i < Frames; ++i) {
        for (size_t p = 0; p < frame.size(); ++p)
            frame[p] = uint8_t((p % Width + p / Width + i) / 3 + random() % 32);
        std::fwrite(frame.data(), 1, frame.size(), f);
    }
    putWords(f, {Frames, 0});
    std::fclose(f);
}

CDidoRedDoc& video() {
    static CDidoRedDoc doc;
    if (!doc.hasFrames()) {
        doc.quiet = true;
        doc.importMovie(moviePath());
        // A shaken recording after movement correction: offsets within +-8 pixels.
        std::mt19937 random(5);
        for (int i = 0; i < Frames; ++i)
            doc.movie->setOffsets(int(random() % 17) - 8, int(random() % 17) - 8, i, i + 1);
    }
    return doc;
}

void average() {
    auto run = video().averageRun();
    if (!run->runAll()) std::fprintf(stderr, "the average failed\n");
    benchmark::DoNotOptimize(run->takeResult());
}

// The same bytes: 300 distinct frames in memory, each copied once.
void copyAll() {
    const size_t frameBytes = size_t(Width) * Height;
    static std::vector<uint8_t> from(frameBytes * Frames, 7), to(frameBytes);
    for (int i = 0; i < Frames; ++i) {
        std::memcpy(to.data(), from.data() + frameBytes * size_t(i), frameBytes);
        benchmark::DoNotOptimize(to.data());
    }
}

void BM_AverageWholeSequence(benchmark::State& state) {
    for (auto _ : state) average();
}
void BM_MemcpySameBytes(benchmark::State& state) {
    for (auto _ : state) copyAll();
}
BENCHMARK(BM_AverageWholeSequence)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    material();
    video();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<double> ours, limit;
    for (int round = 0; round < 7; ++round) {
        ours.push_back(wallSeconds(average));
        limit.push_back(wallSeconds(copyAll));
    }
    std::printf("average of %i frames of %ix%i: %.1f ms; memcpy of the same bytes: %.1f ms; throughput ratio "
                "%.2f (goal >= 0.5)\n",
                Frames, Width, Height, 1e3 * median(ours), 1e3 * median(limit), median(limit) / median(ours));
    std::filesystem::remove(moviePath());
    return 0;
}
