// Redrawing a 1,000,000-sample trace in a 1000-pixel-wide chart: one min/max
// stroke per pixel column, painted into a picture as the chart view paints,
// next to drawing a 1000-sample trace point by point. Prints the time of the
// large redraw against one frame at 60 Hz and the ratio of the two.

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
    return trace;
}

double toY(double value) {
    return Height / 2.0 - value;
}

// The view's redraw of a trace with more samples than columns.
void drawDecimated(QPainter& p, const ZRTrace& trace) {
    const std::vector<MinMaxColumn> columns =
        decimateMinMax(trace, 0, double(trace.size()) / Columns, Columns);
    QPolygonF strokes;
    strokes.reserve(Columns * 2);
    for (int c = 0; c < Columns; ++c) {
        const MinMaxColumn& m = columns[size_t(c)];
        if (m.empty) continue;
        // Down through the column's range, in the order the samples came.
        strokes << QPointF(c, toY(m.first)) << QPointF(c, toY(m.min)) << QPointF(c, toY(m.max))
                << QPointF(c, toY(m.last));
    }
    p.drawPolyline(strokes);
}

// Fewer samples than columns: every sample is a vertex.
void drawSamples(QPainter& p, const ZRTrace& trace) {
    const auto& values = static_cast<const CdoubleVect&>(*trace.vector).values();
    QPolygonF line;
    line.reserve(int(values.size()));
    const double step = double(Columns) / double(values.size());
    for (size_t i = 0; i < values.size(); ++i) line << QPointF(i * step, toY(values[i]));
    p.drawPolyline(line);
}

template <typename Draw> void redraw(QImage& picture, const ZRTrace& trace, Draw draw) {
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(Qt::darkBlue, 0));
    draw(p, trace);
}

const ZRTrace& largeTrace() {
    static auto trace = makeTrace(1000000);
    return *trace;
}
const ZRTrace& smallTrace() {
    static auto trace = makeTrace(1000);
    return *trace;
}

void BM_Decimate1M(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(decimateMinMax(largeTrace(), 0, 1000.0, Columns));
}

void BM_Redraw1M(benchmark::State& state) {
    QImage picture(Columns, Height, QImage::Format_RGB32);
    for (auto _ : state) redraw(picture, largeTrace(), drawDecimated);
}

void BM_Redraw1k(benchmark::State& state) {
    QImage picture(Columns, Height, QImage::Format_RGB32);
    for (auto _ : state) redraw(picture, smallTrace(), drawSamples);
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
        redraw(picture, largeTrace(), drawDecimated);
        auto t1 = std::chrono::steady_clock::now();
        redraw(picture, smallTrace(), drawSamples);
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
