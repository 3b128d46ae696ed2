// The hot image paths on a 1280 x 960 camera frame, each beside its limit:
// demosaic and colour-to-grey against memcpy of the same bytes (and OpenCV's
// versions when found), .zrg load and save against plain fread and fwrite.
// The ratios are printed at the end from interleaved runs.

#include "core/image/CZRimage.h"
#include "core/image/Demosaic.h"
#include "core/image/GreyConversion.h"

#include <benchmark/benchmark.h>

#ifdef ORVALIS_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {
constexpr int Width = 1280, Height = 960;

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Fills only rowBytes per row. The generator restarts from the same state on every call, so all
// three images start with the same byte sequence, taken from the generator's top 8 bits.
void fillFrame(CZRimage& image) {
    uint32_t state = 12345;
    for (int y = 0; y < image.height; ++y)
        for (int b = 0; b < image.rowBytes; ++b)
            image.row(y)[b] = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
}

struct Frames {
    CZRimage bayer{Width, Height, 0, FieldMode::Frame, ColourSet::Bayer};
    CZRimage colour{Width, Height, 0, FieldMode::Frame, ColourSet::Colour};
    CZRimage grey{Width, Height, 0, FieldMode::Frame, ColourSet::Grey};
    CZRimage loaded;
    // Sized for one colour frame at 3 bytes per pixel (3,686,400 bytes), so both memcpy sizes and
    // the raw read fit.
    std::vector<uint8_t> copyTarget = std::vector<uint8_t>(size_t(Width) * Height * 3);
    GreyConverter converter{RgbWeights{}};
    Frames() {
        fillFrame(bayer);
        fillFrame(colour);
        fillFrame(grey);
        // Both files are written once here, so the load and fread runs have something to read.
        grey.save(zrgPath());
        std::FILE* f = std::fopen(rawPath().c_str(), "wb");
        // Writes Width * Height = 1,228,800 bytes from grey.data as one block, the same count that
        // runFread reads back.
        std::fwrite(grey.data, 1, size_t(Width) * Height, f);
        std::fclose(f);
    }
    static std::string zrgPath() { return tempPath("orvalis-bench-image.zrg"); }
    static std::string rawPath() { return tempPath("orvalis-bench-image.raw"); }
};

Frames& frames() {
    static Frames f;
    return f;
}

void runDemosaic() {
    Frames& f = frames();
    demosaic(f.bayer.data, f.bayer.stride, Width, Height, f.colour.data, f.colour.stride);
}
void runMemcpy(size_t bytes) {
    Frames& f = frames();
    std::memcpy(f.copyTarget.data(), f.colour.data, bytes);
    // ClobberMemory keeps the copy as an observable write, so it is not removed as dead.
    benchmark::ClobberMemory();
}
void runGrey() {
    Frames& f = frames();
    convertToGrey(f.grey, f.colour, f.converter);
}
void runZrgLoad() {
    // A failed load or save aborts the program, so a failure cannot show up as a fast time.
    if (!frames().loaded.load(Frames::zrgPath())) std::abort();
}
void runZrgSave() {
    if (!frames().grey.save(Frames::zrgPath())) std::abort();
}
void runFread() {
    std::FILE* file = std::fopen(Frames::rawPath().c_str(), "rb");
    // A short read also aborts, so the timed read always covers all 1,228,800 bytes.
    if (std::fread(frames().copyTarget.data(), 1, size_t(Width) * Height, file) != size_t(Width) * Height)
        std::abort();
    std::fclose(file);
}
void runFwrite() {
    std::FILE* file = std::fopen(Frames::rawPath().c_str(), "wb");
    std::fwrite(frames().grey.data, 1, size_t(Width) * Height, file);
    std::fclose(file);
}

#ifdef ORVALIS_HAVE_OPENCV
void runOpenCvDemosaic() {
    Frames& f = frames();
    // Both headers wrap the existing buffers with their strides, so cvtColor writes straight into
    // the colour frame.
    cv::Mat in(Height, Width, CV_8UC1, f.bayer.data, size_t(f.bayer.stride));
    cv::Mat out(Height, Width, CV_8UC3, f.colour.data, size_t(f.colour.stride));
    cv::cvtColor(in, out, cv::COLOR_BayerBG2BGR);
}
void runOpenCvGrey() {
    Frames& f = frames();
    cv::Mat in(Height, Width, CV_8UC3, f.colour.data, size_t(f.colour.stride));
    cv::Mat out(Height, Width, CV_8UC1, f.grey.data, size_t(f.grey.stride));
    cv::cvtColor(in, out, cv::COLOR_BGR2GRAY);
}
#endif

void BM_Demosaic(benchmark::State& state) {
    for (auto _ : state) runDemosaic();
}
void BM_MemcpyBayerBytes(benchmark::State& state) {
    for (auto _ : state) runMemcpy(size_t(Width) * Height);
}
void BM_GreyFromColour(benchmark::State& state) {
    for (auto _ : state) runGrey();
}
void BM_MemcpyColourBytes(benchmark::State& state) {
    for (auto _ : state) runMemcpy(size_t(Width) * Height * 3);
}
void BM_ZrgLoad(benchmark::State& state) {
    for (auto _ : state) runZrgLoad();
}
void BM_Fread(benchmark::State& state) {
    for (auto _ : state) runFread();
}
void BM_ZrgSave(benchmark::State& state) {
    for (auto _ : state) runZrgSave();
}
void BM_Fwrite(benchmark::State& state) {
    for (auto _ : state) runFwrite();
}
// These macros register at static initialisation; the benchmarks run when main calls
// RunSpecifiedBenchmarks.
BENCHMARK(BM_Demosaic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBayerBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GreyFromColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyColourBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZrgLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZrgSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMicrosecond);
#ifdef ORVALIS_HAVE_OPENCV
void BM_OpenCvDemosaic(benchmark::State& state) {
    for (auto _ : state) runOpenCvDemosaic();
}
void BM_OpenCvGrey(benchmark::State& state) {
    for (auto _ : state) runOpenCvGrey();
}
BENCHMARK(BM_OpenCvDemosaic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvGrey)->Unit(benchmark::kMicrosecond);
#endif

// Our operation and its limit alternate, so cache and machine load affect both
// alike; the medians are compared, which file writes with their varying
// page-cache work need on a shared machine.
double ratio(const std::function<void()>& ours, const std::function<void()>& limit) {
    auto seconds = [](const std::function<void()>& run) {
        auto t0 = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::vector<double> timesOurs, timesLimit;
    // 301 alternating rounds give a median at index 150.
    for (int round = 0; round < 301; ++round) {
        timesOurs.push_back(seconds(ours));
        timesLimit.push_back(seconds(limit));
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return median(timesOurs) / median(timesLimit);
}

void printRatios() {
    const size_t bayerBytes = size_t(Width) * Height, colourBytes = bayerBytes * 3;
    // Inverting the ratio turns it into speed relative to memcpy. A demosaic taking 2 ms against a
    // 1 ms copy gives 0.5, which just meets the goal.
    double demosaicToMosaic = 1 / ratio(runDemosaic, [=] { runMemcpy(bayerBytes); });
    double demosaicToColour = 1 / ratio(runDemosaic, [=] { runMemcpy(colourBytes); });
    std::printf("demosaic 1280x960: speed / memcpy of the colour bytes it writes = %.2f (goal >= 0.5); "
                "/ memcpy of the mosaic bytes it reads = %.2f\n",
                demosaicToColour, demosaicToMosaic);
    std::printf("grey from colour 1280x960: speed / memcpy of the colour bytes = %.2f (goal >= 0.5)\n",
                1 / ratio(runGrey, [=] { runMemcpy(colourBytes); }));
#ifdef ORVALIS_HAVE_OPENCV
    // OpenCV on one thread, as our conversions run.
    std::printf("demosaic / cv::cvtColor (one thread) = %.2f (goal <= 1.0)\n",
                ratio(runDemosaic, runOpenCvDemosaic));
    std::printf("grey from colour / cv::cvtColor (one thread) = %.2f (goal <= 1.0)\n",
                ratio(runGrey, runOpenCvGrey));
#endif
    std::printf(".zrg load / fread of the same bytes = %.2f (goal <= 1.5)\n", ratio(runZrgLoad, runFread));
    std::printf(".zrg save / fwrite of the same bytes = %.2f (goal <= 1.5)\n", ratio(runZrgSave, runFwrite));
}
} // namespace

int main(int argc, char** argv) {
#ifdef ORVALIS_HAVE_OPENCV
    // One thread only, so the OpenCV conversions compete on the same terms as ours.
    cv::setNumThreads(1);
#endif
    frames();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    // Deletes both temporary files once all timings are done.
    std::remove(Frames::zrgPath().c_str());
    std::remove(Frames::rawPath().c_str());
    return 0;
}
