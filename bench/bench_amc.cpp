// Movement correction at camera size (1280 x 960 grey), single thread:
//   one step of the fast engine on a frame that moved a few pixels, against
//   cv::matchTemplate (TM_SQDIFF) of the same 50% reference window over
//   +-32 pixels on the same pair;
//   a whole run over 300 frames of a movie file (frames per second).
// The ratios are printed at the end from interleaved runs (medians of the
// processor time, which includes reading the movie file).

#include "BenchCamera.h"
#include "BenchTiming.h"
#include "core/dynamic/Amc.h"
#include "core/movie/CZRMovie.h"
#include "core/movie/MovieAcquisition.h"
#include "core/synth/SynthVideo.h"

#include <benchmark/benchmark.h>

#ifdef ORVALIS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

namespace {
constexpr int Width = 1280, Height = 960, Reach = 32, RunFrames = 300;

// One synthetic nailfold picture larger than a frame; frames are cut from it.
struct Material {
    CZRimage world;
    CZRMovie pair; // two frames in memory, the second moved by (3, -2)
    std::string runFile;
    std::vector<std::pair<int, int>> walk;

    void cut(CZRimage& frame, int x, int y) const {
        frame.setColourSet(ColourSet::Grey);
        frame.resizedata(Width, Height, 1);
        for (int r = 0; r < Height; ++r)
            std::copy_n(world.row(Reach + y + r) + Reach + x, Width, frame.row(r));
    }

    void record(CZRMovie& movie, const std::string& name, const std::vector<std::pair<int, int>>& moves) {
        BenchCamera acquisition(ColourSet::Grey);
        setMovieAcquisition(&acquisition);
        movie.loop = 0;
        movie.dropWhenBehind = false;
        movie.Record(int(moves.size()), name, 0, 0, 0, Width, Height, false);
        CZRimage frame;
        int number = 0;
        for (auto [x, y] : moves) {
            cut(frame, x, y);
            frame.frameNumber = 2 * number++;
            movie.addImage(&frame, FieldMode::Frame, true);
        }
        movie.stopRecording();
        setMovieAcquisition(nullptr);
    }

    Material() {
        SynthVideoParams p;
        p.width = Width + 2 * Reach;
        p.height = Height + 2 * Reach;
        p.frames = 1;
        p.flow = 0;
        p.noise = 4;
        SynthVideo video;
        video.start(p);
        video.renderFrame(0, world);
        record(pair, "", {{0, 0}, {3, -2}});
        std::mt19937 random(7);
        std::uniform_int_distribution<int> step(-3, 3);
        walk.emplace_back(0, 0);
        for (int i = 1; i < RunFrames; ++i)
            walk.emplace_back(std::clamp(walk.back().first + step(random), -Reach, Reach),
                              std::clamp(walk.back().second + step(random), -Reach, Reach));
        runFile = (std::filesystem::temp_directory_path() / "orvalis-bench-amc.mve").string();
        CZRMovie movie;
        record(movie, runFile, walk);
    }
    ~Material() {
        std::filesystem::remove(runFile);
        std::filesystem::remove(runFile + ".amclog.txt");
    }
};

Material& material() {
    static Material m;
    return m;
}

// A run on the pair, kept open: every step aligns frame 1 again.
AmcSettings& pairRun() {
    static AmcSettings settings;
    static AmcRun run(material().pair, settings, 0, 2);
    if (!settings.running()) run.start();
    return settings;
}

void ourStep() {
    AmcSettings& s = pairRun();
    s.nextFrame = 1;
    s.dx = s.dy = 0;
    amcStep(material().pair, s);
}

#ifdef ORVALIS_HAVE_OPENCV
void peerMatch() {
    CZRMovie& movie = material().pair;
    static CZRimage base, frame;
    static bool read = false;
    if (!read) {
        movie.getImage(0, base);
        movie.getImage(1, frame);
        read = true;
    }
    const cv::Mat b(Height, Width, CV_8UC1, base.data, size_t(base.stride));
    const cv::Mat f(Height, Width, CV_8UC1, frame.data, size_t(frame.stride));
    const cv::Rect window(Width / 4, Height / 4, Width / 2, Height / 2);
    const cv::Rect search(window.x - Reach, window.y - Reach, window.width + 2 * Reach,
                          window.height + 2 * Reach);
    cv::Mat result;
    cv::matchTemplate(f(search), b(window), result, cv::TM_SQDIFF);
    double low;
    cv::Point at;
    cv::minMaxLoc(result, &low, nullptr, &at, nullptr);
    benchmark::DoNotOptimize(at);
}
#endif

void wholeRun() {
    CZRMovie movie;
    movie.open(material().runFile);
    AmcSettings settings;
    AmcRun run(movie, settings, -1, -1);
    run.runAll();
}

void BM_AmcStep(benchmark::State& state) {
    for (auto _ : state) ourStep();
}
#ifdef ORVALIS_HAVE_OPENCV
void BM_MatchTemplate(benchmark::State& state) {
    cv::setNumThreads(1);
    for (auto _ : state) peerMatch();
}
BENCHMARK(BM_MatchTemplate)->Unit(benchmark::kMillisecond);
#endif
void BM_AmcRun300(benchmark::State& state) {
    for (auto _ : state) wholeRun();
    state.counters["frames/s"] =
        benchmark::Counter(double(RunFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AmcStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmcRun300)->Unit(benchmark::kMillisecond)->Iterations(3);

// Processor time of this process: everything here runs on one thread, and the
// machines that run benchmarks are often shared.
double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double seconds(const std::function<void()>& run) {
    const double t0 = cpuSeconds();
    run();
    return cpuSeconds() - t0;
}

void printRatios() {
    std::vector<double> ours, peer, run;
#ifdef ORVALIS_HAVE_OPENCV
    cv::setNumThreads(1);
    for (int round = 0; round < 15; ++round) {
        ours.push_back(seconds(ourStep));
        peer.push_back(seconds(peerMatch));
    }
    std::printf("one fast step, moved 0-4 px: cv::matchTemplate (TM_SQDIFF, +-%i px, 1 thread) / ours = %.1f "
                "(goal >= 10)\n",
                Reach, median(peer) / median(ours));
#endif
    for (int round = 0; round < 3; ++round) run.push_back(seconds(wholeRun));
    std::printf("whole run over %i frames of a movie file: %.0f frames per second (goal >= 100)\n", RunFrames,
                RunFrames / median(run));
}
} // namespace

int main(int argc, char** argv) {
    material();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
