// Redrawing a 1,000,000-sample trace in a 1000-pixel-wide chart: one min/max
// stroke per pixel column, painted into a picture along the chart view's path
// (screen trace outline, one polyline), next to drawing a 1000-sample trace
// point by point. Prints the time of the
// large redraw against one frame at 60 Hz and the ratio of the two.

#include "core/charts/CScreenTrace.h"
#include "core/charts/TraceDecimation.h"
#include "core/charts/TypedVectors.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {
constexpr int Columns = 1000, Height = 400;

std::unique_ptr<ZRTrace> makeTrace(uint32_t samples) {
    auto trace = std::make_unique<ZRTrace>();
    std::vector<double> values(samples);
    uint32_t state = 12345;
    for (uint32_t i = 0; i < samples; ++i) {
        state = state * 1664525u + 1013904223u;
        values[i] = 150 * std::sin(i * 6e-5) + double(state >> 24) / 8.0;
    }
    trace->vector = std::make_unique<CdoubleVect>(std::move(values));
    trace->dispYScale = 1.0;
    trace->dispYOffset = Height / 2;
    return trace;
}

// The chart view's path: the screen trace's outline, painted as one polyline.
void drawTrace(QPainter& p, ZRTrace& trace) {
    CScreenTrace screen(trace);
    ChartViewport view;
    view.width = Columns, view.height = Height;
    view.fit(0, trace.size() * trace.xStep);
    const std::vector<ChartPoint> outline = screen.outline(view);
    QPolygonF line;
    line.reserve(int(outline.size()));
    for (const ChartPoint& point : outline) line << QPointF(point.x, point.y);
    p.drawPolyline(line);
}

void redraw(QImage& picture, ZRTrace& trace) {
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(Qt::darkBlue, 0));
    drawTrace(p, trace);
}

ZRTrace& largeTrace() {
    static auto trace = makeTrace(1000000);
    return *trace;
}
ZRTrace& smallTrace() {
    static auto trace = makeTrace(1000);
    return *trace;
}

void BM_Decimate1M(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(decimateMinMax(largeTrace(), 0, 1000.0, Columns));
}

void BM_Redraw1M(benchmark::State& state) {
    QImage picture(Columns, Height, QImage::Format_RGB32);
    for (auto _ : state) redraw(picture, largeTrace());
}

void BM_Redraw1k(benchmark::State& state) {
    QImage picture(Columns, Height, QImage::Format_RGB32);
    for (auto _ : state) redraw(picture, smallTrace());
}

BENCHMARK(BM_Decimate1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw1k)->Unit(benchmark::kMillisecond);

// Interleaved rounds of both redraws; the median of each.
std::pair<double, double> measured() {
    QImage picture(Columns, Height, QImage::Format_RGB32);
    std::vector<double> large, small;
    for (int round = 0; round < 41; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        redraw(picture, largeTrace());
        auto t1 = std::chrono::steady_clock::now();
        redraw(picture, smallTrace());
        auto t2 = std::chrono::steady_clock::now();
        large.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        small.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    std::sort(large.begin(), large.end());
    std::sort(small.begin(), small.end());
    return {large[large.size() / 2], small[small.size() / 2]};
}
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto [large, small] = measured();
    std::printf("redraw of 1,000,000 samples in 1000 columns: %.2f ms (goal < 16.7 ms, one frame at 60 Hz)\n",
                large);
    std::printf("redraw of 1000 samples: %.2f ms; ratio 1,000,000 / 1000 samples: %.2f\n", small,
                large / small);
    return 0;
}
