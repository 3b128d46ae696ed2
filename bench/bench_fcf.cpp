// Functional capillary flow at camera size (1280 x 960 grey), single thread:
//   the per-pixel sums of 300 frames (intensity, its square, the signed
//   frame-to-frame difference, its square, and the 3 x 3 minimum of the
//   squared difference) against an OpenCV pipeline computing the same sums
//   with cv::accumulate, cv::accumulateSquare, a signed cv::subtract (the
//   absdiff family kept signed, as the flux needs) and cv::erode for the
//   minimum, into 64-bit float accumulators;
//   the radix-4 power spectrum of 2n real samples against FFTW's real
//   transform of the same length plus the squared magnitudes.
// Ratios of interleaved medians are printed last.

#include "core/dynamic/flow/FcfAccumulator.h"
#include "core/dynamic/flow/RadixFft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#ifdef ORVALIS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {
// The 12 distinct frames are cycled through 300 frames, so each one is added 25 times.
constexpr int Width = 1280, Height = 960, Frames = 300, Distinct = 12;

// A dozen noisy frames, cycled through the 300: the sums do not care.
const std::vector<CZRimage>& frames() {
    // Built once with a fixed seed, so every run and both pipelines see identical pixels.
    static std::vector<CZRimage> list = [] {
        std::vector<CZRimage> out(Distinct);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> noise(-20, 20);
        for (int f = 0; f < Distinct; ++f) {
            out[size_t(f)].resizedata(Width, Height, 1);
            // Each pixel is 120, plus a diagonal ramp in 0..59, plus noise in -20..20. For x = 14
            // and y = 10 the ramp is (2 + 2) % 60 = 4, giving 124 plus noise, so values stay
            // within 100..199 and the clamp never changes them.
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    out[size_t(f)].row(y)[x] =
                        uint8_t(std::clamp(120 + (x / 7 + y / 5) % 60 + noise(random), 0, 255));
        }
        return out;
    }();
    return list;
}

void ours() {
    // Created and reset inside every call, so the allocation and clearing of the 1280 x 960 sums
    // count in each timed run.
    FcfAccumulator accumulator;
    accumulator.reset(Width, Height);
    GreyFrame grey;
    for (int f = 0; f < Frames; ++f) {
        // The frame index wraps with f % Distinct, so frame 12 reuses frame 0.
        grey.set(frames()[size_t(f % Distinct)]);
        accumulator.add(grey, 0, 0);
    }
    // Reading one result keeps the accumulated work observable to the optimiser.
    benchmark::DoNotOptimize(accumulator.coverage(1, 1));
}

#ifdef ORVALIS_HAVE_OPENCV
void opencv() {
    const cv::Size size(Width, Height);
    // Five 64-bit float accumulators, one for each per-pixel sum listed at the top of the file.
    cv::Mat sumX = cv::Mat::zeros(size, CV_64F), sumX2 = cv::Mat::zeros(size, CV_64F);
    cv::Mat sumD = cv::Mat::zeros(size, CV_64F), sumD2 = cv::Mat::zeros(size, CV_64F);
    cv::Mat sumMin = cv::Mat::zeros(size, CV_64F);
    cv::Mat previous, d, d2, minimum;
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    for (int f = 0; f < Frames; ++f) {
        const CZRimage& image = frames()[size_t(f % Distinct)];
        const cv::Mat frame(size, CV_8U, const_cast<uint8_t*>(image.data), size_t(image.stride));
        // The first frame only seeds previous, so the OpenCV side adds 299 frames and 299
        // differences.
        if (f > 0) {
            cv::accumulate(frame, sumX);
            cv::accumulateSquare(frame, sumX2);
            // Passing CV_32F as the output depth keeps negative differences that an 8-bit
            // subtraction would saturate to zero.
            cv::subtract(frame, previous, d, cv::noArray(), CV_32F);
            cv::accumulate(d, sumD);
            cv::accumulateSquare(d, sumD2);
            cv::multiply(d, d, d2);
            // Erosion with a 3 x 3 rectangle takes the minimum of each neighbourhood of the
            // squared difference; BORDER_REPLICATE repeats edge pixels instead of padding.
            cv::erode(d2, minimum, kernel, {-1, -1}, 1, cv::BORDER_REPLICATE);
            cv::accumulate(minimum, sumMin);
        }
        // previous gets its own copy of the pixels rather than a second header over the frame's
        // buffer.
        frame.copyTo(previous);
    }
    benchmark::DoNotOptimize(sumMin.at<double>(1, 1));
}
#endif

// The number of independent series transformed per run, each of 2n real samples.
constexpr int Pixels = 2000;

// Seeded with n, so ourSpectra(n) and fftwSpectra(n) transform exactly the same samples. The
// buffer holds Pixels series of 2n values laid end to end.
std::vector<double> samples(int n) {
    std::mt19937 random{uint32_t(n)};
    std::uniform_real_distribution<double> value(0, 255);
    std::vector<double> s(size_t(2 * n) * Pixels);
    for (double& v : s) v = value(random);
    return s;
}

std::function<void()> ourSpectra(int n) {
    return [n, data = samples(n)] {
        // One buffer per thread, shared by every size; it is resized to n on each run because
        // lambdas for different n reuse it.
        static thread_local std::vector<double> power;
        power.resize(size_t(n));
        // Constructed on every run, so any setup it does is inside the timed region.
        RadixFft fft(n);
        double sink = 0;
        for (int p = 0; p < Pixels; ++p) {
            fft.powerSpectrum(std::span<const double>(data).subspan(size_t(p) * size_t(2 * n), size_t(2 * n)),
                              power);
            // Summing one bin per series keeps every transform's result in use.
            sink += power[1];
        }
        benchmark::DoNotOptimize(sink);
    };
}

std::function<void()> fftwSpectra(int n) {
    return [n, data = samples(n)] {
        std::vector<double> in(static_cast<size_t>(2 * n)), power(static_cast<size_t>(n));
        // A real-to-complex transform of 2n samples yields n + 1 complex bins, so out needs n + 1
        // entries.
        fftw_complex* out = fftw_alloc_complex(size_t(n + 1));
        // The plan is created and destroyed inside every call, so FFTW_MEASURE's planning time is
        // part of each timed run. The planner may overwrite in, which is harmless because in is
        // refilled before each execution.
        fftw_plan plan = fftw_plan_dft_r2c_1d(2 * n, in.data(), out, FFTW_MEASURE);
        double sink = 0;
        for (int p = 0; p < Pixels; ++p) {
            std::copy_n(data.begin() + long(p) * 2 * n, 2 * n, in.begin());
            fftw_execute(plan);
            // Only bins 0..n-1 are squared to match our n-entry spectrum; bin n is left out.
            for (int k = 0; k < n; ++k) power[size_t(k)] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
            sink += power[1];
        }
        benchmark::DoNotOptimize(sink);
        fftw_destroy_plan(plan);
        fftw_free(out);
    };
}

void BM_Run(benchmark::State& state, std::function<void()> run) {
    for (auto _ : state) {
        run();
        benchmark::ClobberMemory();
    }
}

// The two sides alternate round by round, so load changes on the machine affect both; the result
// is the ratio of their medians.
double ratio(const std::function<void()>& a, const std::function<void()>& b, int rounds) {
    auto seconds = [](const std::function<void()>& run) {
        auto t0 = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::vector<double> x, y;
    for (int r = 0; r < rounds; ++r) {
        x.push_back(seconds(a));
        y.push_back(seconds(b));
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return median(x) / median(y);
}
} // namespace

int main(int argc, char** argv) {
    frames();
    // Each n gives series of 2n samples, so the spectra are measured at 32, 128 and 2048 points.
    const int sizes[] = {16, 64, 1024};
    // Fixed at two iterations, since each run already adds 300 full frames.
    benchmark::RegisterBenchmark("ours/fcf-sums-300x1280x960", BM_Run, std::function<void()>(ours))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
#ifdef ORVALIS_HAVE_OPENCV
    // In OpenCV a value of 0 turns off its threading, so the OpenCV pipeline runs on one thread
    // like ours.
    cv::setNumThreads(0);
    benchmark::RegisterBenchmark("opencv/fcf-sums-300x1280x960", BM_Run, std::function<void()>(opencv))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
#endif
    for (int n : sizes) {
        benchmark::RegisterBenchmark(("ours/power-spectrum-" + std::to_string(2 * n)).c_str(), BM_Run,
                                     ourSpectra(n))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("fftw/power-spectrum-" + std::to_string(2 * n)).c_str(), BM_Run,
                                     fftwSpectra(n))
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef ORVALIS_HAVE_OPENCV
    const double sums = ratio(ours, opencv, 5);
    std::printf("%-36s time / OpenCV = %.2f (goal <= 1.5)%s\n", "fcf sums, 300 frames 1280x960", sums,
                sums <= 1.5 ? "" : "  NOT MET");
#endif
    for (int n : sizes) {
        // Each ourSpectra(n) and fftwSpectra(n) call builds a new lambda holding its own copy of
        // the samples; 21 rounds give a median at index 10.
        const double r = ratio(ourSpectra(n), fftwSpectra(n), 21);
        std::printf("power spectrum of %-4d samples        time / FFTW = %.2f (goal <= 2.0)%s\n", 2 * n, r,
                    r <= 2.0 ? "" : "  NOT MET");
    }
    return 0;
}
