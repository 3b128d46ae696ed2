// Redrawing the real chart window: a 1,000,000-sample trace in a plot 1000
// pixels wide, painted with the window's axes into a picture (QWidget::render
// on the offscreen platform), next to the same window holding 1000 samples.
// Prints the large redraw against one frame at 60 Hz and the ratio of the two.

#include "BenchTiming.h"
#include "core/charts/ChartDocuments.h"
#include "core/charts/TypedVectors.h"
#include "gui/charts/ZchartView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {
constexpr int PlotWidth = 1000, Height = 460;

std::unique_ptr<ZchartView> makeView(uint32_t samples) {
    auto doc = std::make_unique<CReviewDoc>();
    doc->quiet = true;
    std::vector<double> values(samples);
    uint32_t state = 12345;
    for (uint32_t i = 0; i < samples; ++i) {
        state = state * 1664525u + 1013904223u;
        values[i] = 150 * std::sin(i * 6e-5 * 1e6 / samples) + double(state >> 24) / 8.0;
    }
    auto trace = std::make_unique<ZRTrace>();
    trace->vector = std::make_unique<CdoubleVect>(std::move(values));
    trace->xStep = 1.0 / samples, trace->xUnits = "s", trace->name = "signal";
    trace->dispYOffset = 200, trace->colour = 0x800000;
    doc->addTrace(std::move(trace));
    auto view = std::make_unique<ZchartView>(std::move(doc));
    view->resize(PlotWidth, Height);
    view->resize(PlotWidth + (view->width() - view->plotRect().width()), Height);
    view->show();
    QApplication::processEvents();
    view->showAll();
    return view;
}

// Made in main once the application exists, and gone before it goes.
std::unique_ptr<ZchartView> large, small;
ZchartView& largeView() {
    return *large;
}
ZchartView& smallView() {
    return *small;
}

void redraw(ZchartView& view, QImage& picture) {
    view.render(&picture);
}

void BM_ViewRedraw1M(benchmark::State& state) {
    QImage picture(largeView().size(), QImage::Format_RGB32);
    for (auto _ : state) redraw(largeView(), picture);
}

void BM_ViewRedraw1k(benchmark::State& state) {
    QImage picture(smallView().size(), QImage::Format_RGB32);
    for (auto _ : state) redraw(smallView(), picture);
}

BENCHMARK(BM_ViewRedraw1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRedraw1k)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    large = makeView(1000000);
    small = makeView(1000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QImage picture(largeView().size(), QImage::Format_RGB32);
    std::vector<double> largeTimes, smallTimes;
    for (int round = 0; round < 41; ++round) {
        largeTimes.push_back(1000 * wallSeconds([&] { redraw(largeView(), picture); }));
        smallTimes.push_back(1000 * wallSeconds([&] { redraw(smallView(), picture); }));
    }
    std::printf(
        "chart window, plot %i px wide: redraw of 1,000,000 samples %.2f ms (goal < 16.7 ms, one frame at "
        "60 Hz)\n",
        largeView().plotRect().width(), median(largeTimes));
    std::printf("redraw of 1000 samples %.2f ms; ratio 1,000,000 / 1000 samples: %.2f\n", median(smallTimes),
                median(largeTimes) / median(smallTimes));
    large.reset();
    small.reset();
    return 0;
}
