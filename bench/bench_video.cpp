// Frame-wide processing of a video beside its limit: a 5 x 5 low-pass over
// 300 frames of 1280 x 960 run as the video document runs it (read each frame
// from the movie file, filter, write it out) against the sum of the
// still-image filter over the same frames held in memory. Two cases: the
// user's movie, written to a new file (the disc's write-back shows), and a
// temporary movie processed in place. Deleting the output afterwards is not
// counted. The ratios, of wall-clock and of CPU
// time, are printed at the end from interleaved runs (medians).

#include "BenchTiming.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/VideoRuns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {
constexpr int Width = 1280, Height = 960, Frames = 300;

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void putWords(std::FILE* f, std::initializer_list<int32_t> words) {
    for (int32_t w : words) std::fwrite(&w, 4, 1, f);
}

// A grey movie file of textured frames, and the same frames in memory.
std::vector<std::vector<uint8_t>>& frames() {
    static std::vector<std::vector<uint8_t>> all;
    return all;
}

void material() {
    std::mt19937 random(7);
    std::FILE* f = std::fopen(tempPath("orvalis-bench-video.mve").c_str(), "wb");
    putWords(f, {-23, -2, 36, 0, 0, Width, Height, 0, 0, 0});
    for (int i = 0; i < Frames; ++i) {
        std::vector<uint8_t> frame(size_t(Width) * Height);
        for (size_t p = 0; p < frame.size(); ++p)
            frame[p] = uint8_t((p % Width + p / Width + i) / 3 + random() % 32);
        std::fwrite(frame.data(), 1, frame.size(), f);
        frames().push_back(std::move(frame));
    }
    putWords(f, {Frames, 0});
    std::fclose(f);
}

FilterParameters lowPass() {
    FilterParameters p;
    p.window = 5;
    return p;
}

void runLowPass(CDidoRedDoc& doc) {
    std::unique_ptr<MovieRun> run = doc.filterRun(FilterCommand::LowPass, lowPass());
    if (!run->runAll()) std::fprintf(stderr, "frame-wide run failed\n");
}

// The document of the last run, kept so that deleting its output (the kernel
// then drops 370 MB of cached pages) is not counted as the run's work.
std::unique_ptr<CDidoRedDoc>& finishedDoc() {
    static std::unique_ptr<CDidoRedDoc> doc;
    return doc;
}

void discardOutput() {
    if (!finishedDoc()) return;
    const std::string output = finishedDoc()->moviePath;
    finishedDoc().reset();
    std::filesystem::remove(output);
}

void frameWide() {
    auto doc = std::make_unique<CDidoRedDoc>();
    doc->quiet = true;
    doc->importMovie(tempPath("orvalis-bench-video.mve"));
    runLowPass(*doc);
    finishedDoc() = std::move(doc);
}

// A temporary (the product of an earlier run) processed where it lies.
CDidoRedDoc& temporaryDoc() {
    static CDidoRedDoc doc;
    if (!doc.hasFrames()) {
        doc.quiet = true;
        doc.importMovie(tempPath("orvalis-bench-video.mve"));
        runLowPass(doc);
    }
    return doc;
}

void frameWideInPlace() {
    runLowPass(temporaryDoc());
}

void stillSum() {
    CZRimage image(Width, Height, 0, FieldMode::Frame, ColourSet::Grey);
    for (const std::vector<uint8_t>& frame : frames()) {
        for (int y = 0; y < Height; ++y) std::copy_n(frame.data() + size_t(y) * Width, Width, image.row(y));
        applyFilter(image, {}, FilterCommand::LowPass, lowPass());
        benchmark::DoNotOptimize(image.data);
    }
}

struct Times {
    double wall = 0, cpu = 0;
};

Times seconds(const std::function<void()>& run) {
    auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    run();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
            double(std::clock() - c0) / CLOCKS_PER_SEC};
}

void BM_FrameWideLowPass(benchmark::State& state) {
    for (auto _ : state) {
        frameWide();
        state.PauseTiming();
        discardOutput();
        state.ResumeTiming();
    }
}
void BM_StillLowPassSum(benchmark::State& state) {
    for (auto _ : state) stillSum();
}
BENCHMARK(BM_FrameWideLowPass)->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_FrameWideLowPassInPlace(benchmark::State& state) {
    for (auto _ : state) frameWideInPlace();
}
BENCHMARK(BM_FrameWideLowPassInPlace)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StillLowPassSum)->Unit(benchmark::kMillisecond)->Iterations(2);

void printRatio(const char* what, const std::function<void()>& ours) {
    std::vector<double> wall, cpu, limitWall, limitCpu;
    for (int round = 0; round < 7; ++round) {
        const Times a = seconds(ours), b = seconds(stillSum);
        discardOutput();
        wall.push_back(a.wall);
        cpu.push_back(a.cpu);
        limitWall.push_back(b.wall);
        limitCpu.push_back(b.cpu);
    }
    std::printf(
        "frame-wide 5x5 low-pass over %i frames of %ix%i, %s / the still-image filter summed over them "
        "= %.2f wall-clock, %.2f CPU (goal <= 1.3)\n",
        Frames, Width, Height, what, median(wall) / median(limitWall), median(cpu) / median(limitCpu));
}
} // namespace

int main(int argc, char** argv) {
    material();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("into a new movie file", frameWide);
    printRatio("a temporary movie in place", frameWideInPlace);
    std::filesystem::remove(tempPath("orvalis-bench-video.mve"));
    std::filesystem::remove(temporaryDoc().moviePath);
    return 0;
}
