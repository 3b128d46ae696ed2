// Line-scan velocities: the row correlation of 1000 rows of 256 points (goal:
// at least 20,000 rows per second on one thread), the Hough transform of the
// same space-time image beside cv::HoughLines on the same thresholded image,
// and the quality table over streak speeds in both directions.

#include "core/linescan/HoughVelocity.h"
#include "core/linescan/ZlineScanDoc.h"
#include "core/synth/SynthStreaks.h"

#include <benchmark/benchmark.h>

#ifdef ORVALIS_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {
constexpr double Fps = 25;
// Only its address is used, as the owner passed to both setupScan and addFrame.
int owner = 0;

// A scan of `rows` rows of streaks moving `speed` points per row, computed as it was fed.
std::unique_ptr<ZlineScanDoc> scanOf(double speed, int rows, int gap, bool hough, double houghMin) {
    auto doc = std::make_unique<ZlineScanDoc>();
    doc->quiet = true;
    // One row of the scan is sampled per frame fed, so pointsToSample matches the number of frames
    // added below.
    doc->pointsToSample = rows;
    doc->gap = gap;
    doc->showCbvVCoef = 0;
    doc->doHough = hough;
    doc->houghMin = houghMin;
    SynthStreaks streaks;
    streaks.start({11, 256, rows, speed, 2});
    ScanLine line;
    line.x1 = 255;
    std::string error;
    // The returned status and the error text are not checked.
    doc->setupScan(&owner, line, Fps, false, error);
    CZRimage frame;
    // Feeds exactly rows frames, so the scan's rows are filled while the frames arrive.
    for (int t = 0; t < rows; ++t) {
        streaks.frame(t, frame);
        doc->addFrame(&owner, frame);
    }
    return doc;
}

ZlineScanDoc& thousandRows() {
    // Built once at a speed of 3 points per row, 1000 rows, a gap of 1 and no Hough, then shared
    // by the correlation benchmark and the Hough figures.
    static std::unique_ptr<ZlineScanDoc> doc = scanOf(3, 1000, 1, false, 50);
    return *doc;
}

std::vector<double> thousandRowImage() {
    ZlineScanDoc& doc = thousandRows();
    const C2DTrace& image = *doc.twoDTrace(LineScanTrace::Scan2D);
    std::vector<double> out;
    // Rows are read in rowsInOrder order and laid out row by row, so point x of row r sits at
    // index r * 256 + x, 256,000 values in all.
    for (uint32_t r : doc.rowsInOrder())
        for (uint32_t x = 0; x < 256; ++x) out.push_back(image.vector->getDouble(r, x));
    return out;
}

void BM_CorrelationRows(benchmark::State& state) {
    ZlineScanDoc& doc = thousandRows();
    doc.cbvOn = 1;
    for (auto _ : state) doc.recalculate();
    // kIsRate divides by elapsed seconds, so 1000 rows per iteration become rows per second. For
    // example, 25 iterations in one second report 25,000.
    state.counters["rows/s"] =
        benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

double seconds(const std::function<void()>& run, int rounds) {
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        run();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(t.begin(), t.begin() + ptrdiff_t(t.size() / 2), t.end());
    return t[t.size() / 2];
}

void houghFigures() {
    const std::vector<double> image = thousandRowImage();
    // atan(0.04 * 50) = atan(2), about 1.107 radians.
    const double thetaMin = std::atan(0.04 * 50);
    HoughSettings s;
    s.thetaMin = thetaMin;
    const double ours = seconds([&] { benchmark::DoNotOptimize(houghTransform(image, 1000, 256, s)); }, 7);
    int voting = 0;
    // The same threshold drives our one-direction accumulator and the binary image given to
    // OpenCV, so both vote on the same points.
    const double threshold = houghVoteThreshold(image, s.difThreshold);
    const double oneDirection = seconds(
        [&] {
            benchmark::DoNotOptimize(houghAccumulate(image, 1000, 256, thetaMin, threshold, false, voting));
        },
        7);
    std::printf("Hough 1000 x 256 (both directions, maxima, segments): %.1f ms\n", ours * 1000);
    std::printf("Hough accumulator, one direction, %d voting points: %.1f ms\n", voting, oneDirection * 1000);
#ifdef ORVALIS_HAVE_OPENCV
    cv::Mat binary(1000, 256, CV_8U);
    for (int r = 0; r < 1000; ++r)
        for (int x = 0; x < 256; ++x)
            binary.at<uint8_t>(r, x) = std::trunc(image[size_t(r) * 256 + x]) > threshold ? 255 : 0;
    // (pi / 2 - 1.107) / 256 is about 0.0018 radians, which splits OpenCV's angle range from 0 to
    // pi / 2 - thetaMin into 256 steps.
    const double step = (M_PI / 2 - thetaMin) / 256;
    std::vector<cv::Vec2f> lines;
    const double peer =
        seconds([&] { cv::HoughLines(binary, lines, 1, step, 100, 0, 0, 0, M_PI / 2 - thetaMin); }, 7);
    std::printf("cv::HoughLines, same image and 256 angles: %.1f ms; ours (one direction) / OpenCV = %.2f, "
                "ours (whole) / OpenCV = %.2f\n",
                peer * 1000, oneDirection / peer, ours / peer);
#endif
}

void qualityTable() {
    std::printf("\nspeed(points/row) dir gap | correlation: median error  accepted | Hough: houghMin  median "
                "error  segments\n");
    for (double magnitude : {0.1, 0.3, 1.0, 3.0, 10.0, 30.0})
        for (int direction : {1, -1}) {
            const double speed = magnitude * direction;
            // The gap is at least 1 and grows as the speed falls. Magnitude 0.1 gives 100, 0.3
            // gives ceil(33.3) = 34, 3 gives 4, and 10 or 30 give 1.
            const int gap = std::max(1, int(std::ceil(10 / magnitude)));
            const int rows = gap + 200;
            // Half the true speed in points per second; magnitude 3 gives 37.5.
            const double houghMin = 0.5 * magnitude * Fps;
            auto doc = scanOf(speed, rows, gap, true, houghMin);
            doc->afterRows();
            // Truth is in points per second, so a speed of -3 points per row at 25 frames per
            // second is -75.
            const double truth = speed * Fps;
            std::vector<double> ok;
            const std::vector<double> v = doc->velocities();
            // The first gap entries are skipped. Values equal to -1.0 are left out of the median
            // and count as not accepted.
            for (size_t i = size_t(gap); i < v.size(); ++i)
                if (v[i] != -1.0) ok.push_back(v[i]);
            auto median = [](std::vector<double> x) {
                // An empty list gives 0, which prints as an error of -100%.
                if (x.empty()) return 0.0;
                std::nth_element(x.begin(), x.begin() + ptrdiff_t(x.size() / 2), x.end());
                return x[x.size() / 2];
            };
            std::vector<double> hough;
            for (const ScanSegment& s : doc->manualLines) hough.push_back(s.velocity());
            // The accepted percentage counts only rows after the gap, so its denominator is
            // v.size() - gap.
            std::printf("%17.1f %3d %3d | %+11.2f%% %9.0f%% | %14.2f %+12.2f%% %9zu\n", magnitude, direction,
                        gap, 100 * (median(ok) - truth) / std::fabs(truth),
                        100.0 * ok.size() / (v.size() - gap), houghMin,
                        100 * (median(hough) - truth) / std::fabs(truth), hough.size());
        }
}
} // namespace

BENCHMARK(BM_CorrelationRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
#ifdef ORVALIS_HAVE_OPENCV
    cv::setNumThreads(0);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    houghFigures();
    qualityTable();
    return 0;
}
