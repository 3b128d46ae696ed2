// The image filters on a 1280 x 960 grey frame beside OpenCV's (single thread):
// box low pass 101 and 7, box high pass 101 (OpenCV's box filter as the peer),
// Gaussian blur sigma 1 and 5, and the 3 x 3 kernel. Ours runs in place as the
// image document runs it (reading a copy of the region); "from source" reads a
// separate image like OpenCV. Ratios of interleaved medians are printed last.
// ORVALIS_SIMD=avx2 or baseline caps our vector width, to measure the narrower
// paths older processors take.

#include "core/analysis/filters/BoxFilter.h"
#include "core/analysis/filters/GaussianBlur.h"
#include "core/analysis/filters/Kernel3x3.h"
#include "core/image/CZRimage.h"
#include "core/image/SimdLanes.h"

#include <benchmark/benchmark.h>

#ifdef ORVALIS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {
constexpr int Width = 1280, Height = 960;

// source is never changed after construction. work starts as a copy of it and receives every
// filter's output.
struct Frames {
    CZRimage source{Width, Height, 0, FieldMode::Frame, ColourSet::Grey};
    CZRimage work{Width, Height, 0, FieldMode::Frame, ColourSet::Grey};
    Frames() {
        uint32_t state = 12345;
        // A linear congruential generator, whose top 6 bits (0..63) are added to a ramp x / 8 + y
        // / 8. The sum can exceed 255, and the cast to uint8_t then wraps it modulo 256: 63 + 159
        // + 119 = 341 becomes 85.
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                source.row(y)[x] = uint8_t(((state = state * 1664525u + 1013904223u) >> 26) + x / 8 + y / 8);
        work.copyFrom(source);
    }
};

Frames& frames() {
    static Frames f;
    return f;
}

// Filters work in place. work is not restored between runs, so each run filters the previous run's
// output.
void ourBox(bool highPass, int window) {
    BoxFilter(frames().work, highPass, window);
}
// Reads source and writes work, so every run sees the same input, as the OpenCV peer does.
void ourBoxFromSource(bool highPass, int window) {
    BoxFilter(frames().work, highPass, frames().source, window);
}
void ourBlur(float sigma) {
    GaussianBlur(frames().work, sigma);
}
void ourLaplacian() {
    Convolve3x3(frames().work, LaplacianWeights, 1.0, 0);
}

#ifdef ORVALIS_HAVE_OPENCV
// Both helpers wrap the existing buffers without copying, with the stride as the row step.
cv::Mat sourceMat() {
    return cv::Mat(Height, Width, CV_8UC1, frames().source.data, size_t(frames().source.stride));
}
cv::Mat workMat() {
    return cv::Mat(Height, Width, CV_8UC1, frames().work.data, size_t(frames().work.stride));
}
void cvBox(int window) {
    // The header shares work's buffer; because its size and type already match, OpenCV writes into
    // it instead of allocating.
    cv::Mat out = workMat();
    // normalize = true makes the box filter a mean, and BORDER_REPLICATE repeats edge pixels.
    cv::boxFilter(sourceMat(), out, -1, cv::Size(window, window), cv::Point(-1, -1), true,
                  cv::BORDER_REPLICATE);
}
void cvBlur(double sigma) {
    cv::Mat out = workMat();
    // A kernel size of 0 x 0 makes OpenCV derive the kernel size from sigma.
    cv::GaussianBlur(sourceMat(), out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
}
void cvLaplacian() {
    cv::Mat out = workMat();
    cv::Mat kernel = (cv::Mat_<float>(3, 3) << -1, -1, -1, -1, 4, -1, -1, -1, -1);
    // The kernel's centre is 4 and its eight neighbours are -1; with a delta of 0, filter2D
    // saturates negative sums to 0 in the 8-bit output.
    cv::filter2D(sourceMat(), out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}
#endif

// goal is the largest ours / peer time ratio still reported as met.
struct Pair {
    const char* name;
    std::function<void()> ours;
    std::function<void()> peer;
    double goal;
};

std::vector<Pair> pairs() {
    std::vector<Pair> list;
#ifdef ORVALIS_HAVE_OPENCV
    // Without OpenCV the list stays empty, so main registers no benchmarks and prints no ratios.
    list = {
        {"box low pass 101x101", [] { ourBox(false, 101); }, [] { cvBox(101); }, 1.0},
        {"box low pass 101x101 from source", [] { ourBoxFromSource(false, 101); }, [] { cvBox(101); }, 1.0},
        {"box low pass 7x7", [] { ourBox(false, 7); }, [] { cvBox(7); }, 1.0},
        {"box low pass 7x7 from source", [] { ourBoxFromSource(false, 7); }, [] { cvBox(7); }, 1.0},
        {"box high pass 101x101", [] { ourBox(true, 101); }, [] { cvBox(101); }, 1.2},
        {"box high pass 101x101 from source", [] { ourBoxFromSource(true, 101); }, [] { cvBox(101); }, 1.2},
        {"Gaussian sigma 1", [] { ourBlur(1.0f); }, [] { cvBlur(1.0); }, 1.5},
        {"Gaussian sigma 5", [] { ourBlur(5.0f); }, [] { cvBlur(5.0); }, 1.5},
        {"3x3 kernel (Laplacian)", [] { ourLaplacian(); }, [] { cvLaplacian(); }, 1.5},
    };
#endif
    return list;
}

void BM_Filter(benchmark::State& state, std::function<void()> run) {
    for (auto _ : state) {
        run();
        benchmark::ClobberMemory();
    }
}

double ratio(const std::function<void()>& ours, const std::function<void()>& peer) {
    auto seconds = [](const std::function<void()>& run) {
        auto t0 = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::vector<double> a, b;
    // The two sides alternate for 41 rounds, so the median is the 21st time in sorted order.
    for (int round = 0; round < 41; ++round) {
        a.push_back(seconds(ours));
        b.push_back(seconds(peer));
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return median(a) / median(b);
}
} // namespace

int main(int argc, char** argv) {
#ifdef ORVALIS_HAVE_OPENCV
    cv::setNumThreads(0);
#endif
    // Only the values "avx2" and "baseline" cap the level; any other value is ignored. The cap is
    // applied before any filter runs.
    if (const char* cap = std::getenv("ORVALIS_SIMD")) {
        if (std::strcmp(cap, "avx2") == 0) simd::limitLevel(simd::Level::Avx2);
        if (std::strcmp(cap, "baseline") == 0) simd::limitLevel(simd::Level::Baseline);
    }
    frames();
    // pairs() builds a new list on each call, so the registration loop and the ratio loop get
    // separate copies of the same entries.
    for (const Pair& p : pairs()) {
        benchmark::RegisterBenchmark((std::string("ours/") + p.name).c_str(), BM_Filter, p.ours)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("opencv/") + p.name).c_str(), BM_Filter, p.peer)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Pair& p : pairs()) {
        double r = ratio(p.ours, p.peer);
        std::printf("%-36s time / OpenCV = %.2f (goal <= %.1f)%s\n", p.name, r, p.goal,
                    r <= p.goal ? "" : "  NOT MET");
    }
    return 0;
}
