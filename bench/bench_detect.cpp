// The apex filter and the whole capillary detection on a synthetic 1280 x 960
// nailfold picture, single thread, beside OpenCV's filter2D with the same
// 29 x 29 kernel. The ratios are printed at the end.

#include "core/analysis/capillaries/ApexFilter.h"
#include "core/analysis/capillaries/CapillaryDetection.h"
#include "core/synth/SynthScene.h"

#include <benchmark/benchmark.h>

#ifdef ORVALIS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Returns one shared scene that is built on the first call; an empty data pointer marks the static
// as not yet built, so every later call reuses the same pixels.
const SynthScene& scene() {
    static SynthScene s;
    if (!s.image.data) {
        SynthParams params;
        // Every runner here filters this one picture, so its noise level of 8 applies to all three
        // timings and to the printed ratios.
        params.noise = 8;
        makeSynthScene(params, s);
    }
    return s;
}

// Holds the scratch image that each runner overwrites from the scene before filtering, so no run
// starts from the previous run's output.
CZRimage& work() {
    static CZRimage image;
    return image;
}

void ourApex() {
    work().copyFrom(scene().image);
    ApexFilter(work(), ProcessingArgs{});
}

void ourDetection() {
    work().copyFrom(scene().image);
    // DoNotOptimize keeps the returned detection alive, so the compiler cannot drop the call as
    // unused.
    benchmark::DoNotOptimize(detectCapillaries(work(), {}, ProcessingArgs{}));
}

#ifdef ORVALIS_HAVE_OPENCV
void cvApex() {
    // Built once on the first call. It holds our apex kernel rescaled for filter2D: each integer
    // weight is divided by the sum of all weights and multiplied by apexfactor. For example, a
    // weight of 4 in a kernel summing to 400 with an apexfactor of 2 becomes 0.02.
    static cv::Mat kernel = [] {
        ProcessingArgs args;
        ApexKernel k = makeApexKernel(args);
        double sum = 0;
        for (int32_t w : k.weights) sum += w;
        cv::Mat m(k.side(), k.side(), CV_32F);
        for (int j = 0; j < k.side(); ++j)
            for (int i = 0; i < k.side(); ++i)
                m.at<float>(j, i) = float(k.weights[size_t(j * k.side() + i)] * args.apexfactor / sum);
        return m;
    }();
    // Static, so filter2D allocates the output only on the first run and later runs reuse it.
    static cv::Mat out;
    const CZRimage& in = scene().image;
    // Wraps the scene pixels without copying them. The stride is passed as the row step, so row
    // padding is skipped. The const_cast is needed only because cv::Mat takes a non-const pointer;
    // src is used only as filter2D's input.
    cv::Mat src(in.height, in.width, CV_8U, const_cast<uint8_t*>(in.data), size_t(in.stride));
    work().copyFrom(in); // the same copy as ours
    // A delta of 128 is added to every output pixel, and BORDER_CONSTANT pads with the default
    // constant outside the image.
    cv::filter2D(src, out, -1, kernel, cv::Point(-1, -1), 128, cv::BORDER_CONSTANT);
}
#endif

void BM_Run(benchmark::State& state, std::function<void()> run) {
    for (auto _ : state) {
        run();
        // ClobberMemory makes all pending writes count as observed, so the filtered image is not
        // optimised away between iterations.
        benchmark::ClobberMemory();
    }
}

double medianSeconds(const std::function<void()>& run, int rounds) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        run();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // nth_element puts the median at index size / 2; with 3 rounds that is the middle of three
    // times, and with 1 round it is the single time.
    std::nth_element(t.begin(), t.begin() + long(t.size() / 2), t.end());
    return t[t.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    // Builds the scene before any timing starts, so its construction is not counted in the first
    // benchmark.
    scene();
    benchmark::RegisterBenchmark("ours/apex filter 29x29", BM_Run, ourApex)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ours/detection", BM_Run, ourDetection)->Unit(benchmark::kMillisecond);
#ifdef ORVALIS_HAVE_OPENCV
    cv::setNumThreads(1);
    benchmark::RegisterBenchmark("opencv/filter2D 29x29", BM_Run, cvApex)->Unit(benchmark::kMillisecond);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef ORVALIS_HAVE_OPENCV
    // Interleaved rounds, so a busy machine slows both sides alike.
    std::vector<double> apex, detection, peer;
    // Seven rounds, each taking a median of its own. Detection runs once per round and the two
    // filters run three times.
    for (int round = 0; round < 7; ++round) {
        apex.push_back(medianSeconds(ourApex, 3));
        detection.push_back(medianSeconds(ourDetection, 1));
        peer.push_back(medianSeconds(cvApex, 3));
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // Each figure is the median of the seven per-round medians, and both ratios divide by the same
    // filter2D time.
    const double a = median(apex), d = median(detection), p = median(peer);
    std::printf("apex filter 29x29  time / filter2D = %.2f (goal <= 1.0)%s\n", a / p,
                a / p <= 1.0 ? "" : "  NOT MET");
    std::printf("whole detection    time / filter2D = %.2f (goal <= 3.0)%s\n", d / p,
                d / p <= 3.0 ? "" : "  NOT MET");
#endif
    return 0;
}
