/*
 * Runs the focus check and holds two helpers that build chart documents. start makes five zero
 * traces the length of the movie, in the order step writes them by index, and selects the range's
 * first frame. Each step measures the current frame with three focus methods, stores its offsets
 * and moves on. finish returns to frame 0 and keeps the chart unless the run was cancelled.
 */
#include "core/dynamic/focus/FocusCheckRun.h"

#include "core/charts/TypedVectors.h"
#include "core/charts/ZchartDoc.h"
#include "core/dynamic/CDidoRedDoc.h"

std::unique_ptr<ZRTrace> frameTrace(const std::string& name, const std::string& yUnits, uint32_t samples,
                                    double fps) {
    auto trace = std::make_unique<ZRTrace>();
    trace->vector = std::make_unique<CdoubleVect>(std::vector<double>(samples, 0.0));
    trace->name = name;
    trace->yUnits = yUnits;
    // A rate of 0 would divide by zero: the samples are then a frame apart.
    trace->xStep = fps > 0 ? 1.0 / fps : 1.0;
    trace->xUnits = fps > 0 ? "secs" : "frames";
    return trace;
}

std::unique_ptr<ZchartDoc> newVideoChart(const CDidoRedDoc& doc, const std::string& title) {
    auto chart = std::make_unique<ZchartDoc>();
    chart->quiet = doc.quiet;
    chart->OnNewDocument();
    chart->SetTitle(title);
    chart->SetModifiedFlag();
    return chart;
}

FocusCheckRun::FocusCheckRun(CDidoRedDoc& doc) : doc_(doc) {}

bool FocusCheckRun::start() {
    if (!doc_.hasFrames()) return false;
    measure_.loadSettings();
    if (doc_.hasRoi())
        measure_.rect = ImageRect{doc_.roi.left, doc_.roi.top, doc_.roi.right, doc_.roi.bottom};
    const int count = doc_.frameCount();
    chart_ = newVideoChart(doc_, doc_.GetTitle() + " Focus check");
    for (const char* name : {"focus1", "focus2", "focus3"})
        chart_->addTrace(frameTrace(name, "focus", uint32_t(count), doc_.fps));
    chart_->addTrace(frameTrace("x", "pixels", uint32_t(count), doc_.fps));
    chart_->addTrace(frameTrace("y", "pixels", uint32_t(count), doc_.fps));
    // Clamped to a real frame; with 100 frames and a range starting at 40, 60 steps are expected.
    const int first = std::clamp(doc_.rangeFirst, 0, count - 1);
    doc_.movie->selectImage(first);
    total_ = count - first;
    done_ = 0;
    started_ = more_ = true;
    return true;
}

bool FocusCheckRun::step() {
    if (!started_ || cancelled_ || !more_) return false;
    CZRMovie& m = *doc_.movie;
    // Samples are stored at the frame's own index, so those before the range's first frame stay 0.
    const int i = m.current;
    const CZRimage& frame = m.currentImage();
    const int methods[3] = {FocusMethod::Laplacian, FocusMethod::Gradient, FocusMethod::Variance};
    for (size_t k = 0; k < 3; ++k) {
        // The one measure is switched for each method, so it is left on the variance method after
        // every step.
        measure_.methods = methods[k];
        chart_->trace(k)->vector->set(uint32_t(i), measure_.measure(frame));
    }
    chart_->trace(3)->vector->set(uint32_t(i), frame.xOrigin);
    chart_->trace(4)->vector->set(uint32_t(i), frame.frameYOrigin());
    ++done_;
    more_ = m.nextImage(-1) != 0;
    return more_;
}

bool FocusCheckRun::finish() {
    if (!started_) return false;
    started_ = false;
    // Frame 0 is selected at the end, not the frame shown before the run.
    doc_.selectFrame(0);
    if (cancelled_) chart_.reset();
    return chart_ != nullptr;
}
