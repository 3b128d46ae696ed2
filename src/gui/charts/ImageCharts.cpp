/*
 * Opens chart windows derived from an image window: a grey-level profile along the current
 * dimension line that follows the image, a one-off histogram, and a line scan that gains a row for
 * each new frame. Profiles and scans fed by live views are kept in static hash tables keyed by the
 * image view, so asking again brings the existing window forward. Entries are removed when either
 * window is destroyed, and the QPointer values read as null if a chart goes first. Updates arrive
 * through the image view's shownChanged signal, connected with the chart as context so the
 * connection ends with the chart.
 */
#include "gui/charts/ImageCharts.h"

#include "core/acquisition/FrameGrabber.h"
#include "core/charts/ChartDocuments.h"
#include "core/charts/ImageTraces.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/linescan/ZlineScanDoc.h"
#include "gui/acquisition/ZBasicfgView.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/charts/ZchartView.h"
#include "gui/linescan/ZlineScanView.h"
#include "gui/shell/WindowHost.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {
constexpr const char* NeedsLine = "Select a dimension line first: the profile follows the current line.";

// The current dimension of the image's list when it is a line of two or more
// points; without a current one (a document just opened), the list's last line.
const CDim* currentLine(ZBasicDoc& doc) {
    const CDimList& list = doc.currentDimList();
    // A current dimension with fewer than two points gives null without looking further. Only when
    // there is no current dimension does the search run backwards, so the latest line of two or
    // more points wins.
    if (const CDim* dim = list.currentDim()) return dim->count() >= 2 ? dim : nullptr;
    for (int i = list.GetCount() - 1; i >= 0; --i)
        if (list.at(i)->count() >= 2) return list.at(i);
    return nullptr;
}

// The profile windows open, one per image window.
QHash<ZBasicView*, QPointer<ZchartView>>& profiles() {
    // A function-local static, created on first use and shared by every image window.
    static QHash<ZBasicView*, QPointer<ZchartView>> open;
    return open;
}

void refreshProfile(ZBasicView& image, ZchartView& chart) {
    // Profile charts are made only in showGreyLevelProfile, around a ZliveChartDoc, which this
    // cast relies on.
    auto& doc = static_cast<ZliveChartDoc&>(chart.document());
    ZBasicDoc& source = image.document();
    const CDim* line = currentLine(source);
    const CZRimage* picture = source.GetImage();
    if (!line || !picture) return;
    // The sample count before the update tells a new line from a redrawn one: only a change in
    // count refits the view.
    const uint32_t before = doc.trace(0) ? doc.trace(0)->size() : 0;
    const auto scales = source.scalesInUse();
    // When showProfile returns false, the chart is left exactly as it was.
    if (!doc.showProfile(*line, *picture, scales.x, scales.y, source.userUnits)) return;
    // A new line shows whole, with the 256 grey levels from the bottom to near the top.
    if (doc.trace(0) && doc.trace(0)->size() != before) {
        chart.showAll();
        ZRTrace& profile = *doc.trace(0);
        profile.dispYOffset = 0;
        // 256 levels take 90% of the plot height, counted as at least 50 pixels: a 400-pixel plot
        // gives 256 / 360, about 0.711 levels per pixel.
        profile.dispYScale = 256.0 / (std::max(50, chart.plotRect().height()) * 0.9);
        doc.UpdateAllViews(nullptr, ZchartDoc::HintDisplay);
    }
    // The profile is derived from the image, so it is marked unmodified and closing its window
    // doesn't ask to save it.
    doc.SetModifiedFlag(false);
}

// The line-scan windows the live pictures feed.
QHash<ZBasicView*, QPointer<ZlineScanView>>& liveScans() {
    static QHash<ZBasicView*, QPointer<ZlineScanView>> open;
    return open;
}

ScanLine scanLineOf(const ZBasicDoc& doc, const CDim& dim) {
    ScanLine line;
    line.x0 = dim.points.front().x, line.y0 = dim.points.front().y;
    line.x1 = dim.points.back().x, line.y1 = dim.points.back().y;
    // A width of zero or less becomes 1, and anything wider than the sampler allows is cut to its
    // maximum.
    line.width = std::clamp(int(dim.width), 1, ScanSampler::MaxWidth);
    line.xScale = doc.scalesInUse().x, line.yScale = doc.scalesInUse().y, line.units = doc.userUnits;
    return line;
}
} // namespace

ZchartView* showGreyLevelProfile(ZBasicView& image) {
    // value() gives null both when no profile was opened and when its window has gone.
    if (ZchartView* open = profiles().value(&image)) {
        refreshProfile(image, *open);
        open->activateWindow();
        hostWindow(open, open->windowTitle());
        return open;
    }
    ZBasicDoc& source = image.document();
    // The line and picture are checked before any document is made, so a failed request leaves no
    // window behind.
    if (!currentLine(source) || !source.GetImage()) {
        source.prompts().message(NeedsLine);
        return nullptr;
    }
    auto doc = std::make_unique<ZliveChartDoc>();
    doc->setAppState(&source.state());
    doc->OnNewDocument();
    doc->SetTitle("Grey level " + source.GetTitle());
    ZchartView* chart = showChartWindow(std::move(doc));
    // The chart is registered before the first refresh, so a second request finds it.
    profiles().insert(&image, chart);
    refreshProfile(image, *chart);
    chart->showAll();
    // The image is held by QPointer, so a signal that arrives after the image has gone is ignored.
    QObject::connect(&image, &ZBasicView::shownChanged, chart, [view = QPointer<ZBasicView>(&image), chart] {
        if (view) refreshProfile(*view, *chart);
    });
    // Either window's destruction removes the entry. The key is the image's address and is only
    // compared, never dereferenced.
    QObject::connect(&image, &QObject::destroyed, chart, [key = &image] { profiles().remove(key); });
    QObject::connect(chart, &QObject::destroyed, &image, [key = &image] { profiles().remove(key); });
    return chart;
}

ZchartView* showHistogram(ZBasicView& image) {
    ZBasicDoc& source = image.document();
    const CZRimage* picture = source.GetImage();
    if (!picture) return nullptr;
    const ArchiveRect roi = source.clippedRoi();
    // With an ROI only the clipped rectangle is counted; otherwise an empty ImageRect is passed.
    std::unique_ptr<ZRTrace> histogram = greyLevelHistogram(
        *picture, source.hasRoi() ? ImageRect{roi.left, roi.top, roi.right, roi.bottom} : ImageRect{});
    if (!histogram) return nullptr;
    auto doc = std::make_unique<xychartdoc>();
    doc->setAppState(&source.state());
    doc->OnNewDocument();
    doc->SetTitle("Histogram " + source.GetTitle());
    doc->showTrace(std::move(histogram));
    doc->SetModifiedFlag(false);
    ZchartView* chart = showChartWindow(std::move(doc));
    // Fitting waits until the window exists, because the scale depends on the plot height.
    chart->fitValues(*chart->document().trace(0));
    // fitValues changes the trace's display scale, so the modified flag is cleared again.
    chart->document().SetModifiedFlag(false);
    return chart;
}

ZlineScanView* showLineScan(ZBasicView& image) {
    auto* live = qobject_cast<ZBasicfgView*>(&image);
    // The live picture feeds one scan at a time: asked again, its window comes forward.
    if (ZlineScanView* open = liveScans().value(&image);
        live && open && open->document().source() == &image) {
        open->activateWindow();
        hostWindow(open, open->windowTitle());
        return open;
    }
    ZBasicDoc& source = image.document();
    const CDim* dim = currentLine(source);
    const CZRimage* picture = source.GetImage();
    if (!dim || !picture) {
        source.prompts().message(LineScanText::EmptyLine);
        return nullptr;
    }
    auto* video = dynamic_cast<CDidoRedDoc*>(&source);
    auto doc = std::make_unique<ZlineScanDoc>();
    doc->setAppState(&source.state());
    doc->OnNewDocument();
    doc->SetTitle("Linescan " + source.GetTitle());
    std::string error;
    // A still picture has no frame rate: one row per second keeps the time axis honest.
    const double fps = video && video->fps > 0 ? video->fps : live ? fgSettings().fps : 1.0;
    if (!doc->setupScan(&image, scanLineOf(source, *dim), fps, picture->isField(), error)) {
        source.prompts().message(error);
        return nullptr;
    }
    ZlineScanDoc* scan = doc.get();
    // The frame shown now becomes the first row.
    scan->addFrame(&image, *picture);
    auto* chart = new ZlineScanView(std::move(doc));
    hostWindow(chart, chart->windowTitle());
    // Every new frame the image window shows becomes a row: a video's next
    // frame, or the next frame the running camera delivers.
    auto frameShown = [video, live]() -> long {
        if (video) return video->currentFrame();
        // -1 means no frame can be told apart, which is the case for a still picture or a stopped
        // camera.
        return live && live->isLive() ? live->framesDrawn() : -1;
    };
    // The shared pointer lets the connected lambda, which isn't mutable, update the last frame
    // number between calls.
    auto lastFrame = std::make_shared<long>(frameShown());
    QObject::connect(&image, &ZBasicView::shownChanged, chart,
                     [view = QPointer<ZBasicView>(&image), scan, frameShown, lastFrame] {
                         const long frame = frameShown();
                         // A repeated shownChanged for the same frame number, such as a redraw,
                         // adds no row.
                         if (!view || frame < 0 || frame == *lastFrame) return;
                         *lastFrame = frame;
                         if (const CZRimage* picture = view->document().GetImage()) {
                             scan->addFrame(view.data(), *picture);
                             scan->UpdateAllViews(nullptr, ZchartDoc::HintTraces);
                         }
                     });
    QObject::connect(&image, &QObject::destroyed, chart, [scan, key = &image] { scan->stopScan(key); });
    if (live) {
        // The scan ends when the camera stops (a frozen picture gives its one row);
        // its rows stay in the window.
        if (!live->isLive()) scan->stopScan(&image);
        QObject::connect(live, &ZBasicfgView::stopped, chart, [scan, key = &image] { scan->stopScan(key); });
        liveScans().insert(&image, chart);
        QObject::connect(&image, &QObject::destroyed, chart, [key = &image] { liveScans().remove(key); });
        QObject::connect(chart, &QObject::destroyed, &image, [key = &image] { liveScans().remove(key); });
    }
    return chart;
}
