/*
 * Two runs are driven one frame at a time through start, step and finish. start captures the
 * current dimension list and frame range, each step handles one frame, and finish returns to frame
 * 0 and keeps the result only when cancelled_ is unset. WidthsRun writes each line's capillary
 * width on every frame into chart trace i at sample done_. CbvRun feeds every frame to one
 * line-scan document per line, then reduces each scan's row velocities to a median.
 */
#include "core/dynamic/widths/WidthRuns.h"

#include "core/charts/ZchartDoc.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/focus/FocusCheckRun.h"
#include "core/linescan/ZlineScanDoc.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cstdio>

// ---- WidthsRun ---------------------------------------------------------------

WidthsRun::WidthsRun(CDidoRedDoc& doc) : doc_(doc) {}

// Needs frames and at least one dimension; the list's dimensions are held by pointer, not copied.
bool WidthsRun::start() {
    if (!doc_.hasFrames()) return false;
    const CDimList& list = doc_.currentDimList();
    lines_.clear();
    for (int i = 0; i < list.GetCount(); ++i) lines_.push_back(list.at(i));
    if (lines_.empty()) {
        doc_.prompts().message(WidthText::NoDimensions);
        return false;
    }
    settings_ = readCapillaryWidthSettings();
    const int count = doc_.frameCount();
    chart_ = newVideoChart(doc_, doc_.GetTitle() + " Capillary Widths v time");
    for (size_t i = 0; i < lines_.size(); ++i)
        chart_->addTrace(frameTrace(std::to_string(i + 1), doc_.userUnits, uint32_t(count), doc_.fps));
    const int first = std::clamp(doc_.rangeFirst, 0, count - 1);
    last_ = doc_.rangeLast;
    doc_.movie->selectImage(first);
    // last_ counts only when it lies past first and within the video; otherwise the run goes to
    // the end. Example: with 100 frames, range 10..50 gives 40 steps, and rangeLast 0 gives 90.
    total_ = (last_ > first && last_ <= count ? last_ : count) - first;
    done_ = 0;
    started_ = more_ = true;
    return true;
}

// Measures every line on the current frame, then advances. Once nextImage finds no frame up to
// last_, this step returns false and later calls do nothing.
bool WidthsRun::step() {
    if (!started_ || cancelled_ || !more_) return false;
    CZRMovie& m = *doc_.movie;
    const CZRimage& frame = m.currentImage();
    const PixelSource pixels = imagePixels(frame);
    const ZBasicDoc::Scales scales = doc_.scalesInUse();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const CapillaryWidth w = measureCapillaryWidth(*lines_[i], pixels, scales.x, scales.y, settings_);
        chart_->trace(i)->vector->set(uint32_t(done_), w.width);
    }
    ++done_;
    more_ = m.nextImage(last_) != 0;
    return more_;
}

// Frame 0 is selected in every case. A cancelled run drops its partial chart, so this returns
// false and takeResult gives null.
bool WidthsRun::finish() {
    if (!started_) return false;
    started_ = false;
    doc_.selectFrame(0);
    if (cancelled_) chart_.reset();
    return chart_ != nullptr;
}

// Also -1 before start, after a cancel, or once takeResult has moved the chart out.
double WidthsRun::width(size_t line, uint32_t k) const {
    if (!chart_ || line >= chart_->traceCount()) return -1.0;
    return chart_->trace(line)->vector->getDouble(k);
}

// ---- CbvRun ------------------------------------------------------------------

CbvRun::CbvRun(CDidoRedDoc& doc) : doc_(doc) {}

CbvRun::~CbvRun() {
    for (CbvLine& line : lines_)
        if (line.scan) line.scan->stopScan(this);
}

bool CbvRun::start() {
    if (!doc_.hasFrames()) return false;
    // normalisedRange fills first_ and last_; a range of no frames ends start.
    doc_.normalisedRange(first_, last_);
    if (last_ <= first_) return false;
    const CDimList& list = doc_.currentDimList();
    lines_.clear();
    CZRimage* frame = doc_.movie->selectImage(first_);
    if (!frame) return false;
    std::string error;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CDim* dim = list.at(i);
        // A dimension with fewer than two points gets no entry, so lines_ can be shorter than the
        // list while titles keep the list number.
        if (!dim || dim->count() < 2) continue;
        ScanLine line;
        line.x0 = dim->points.front().x, line.y0 = dim->points.front().y;
        line.x1 = dim->points.back().x, line.y1 = dim->points.back().y;
        line.width = std::clamp(int(dim->width), 1, ScanSampler::MaxWidth);
        line.xScale = doc_.scalesInUse().x, line.yScale = doc_.scalesInUse().y, line.units = doc_.userUnits;
        CbvLine entry;
        entry.scan = std::make_unique<ZlineScanDoc>();
        entry.scan->quiet = doc_.quiet;
        entry.scan->OnNewDocument();
        entry.scan->cbvOn = 1;
        entry.scan->pointsToSample = std::max(last_ - first_, 2);
        char title[32];
        std::snprintf(title, sizeof title, " line%i", i + 1);
        entry.scan->SetTitle(doc_.GetTitle() + title);
        // A failed setup shows its message and drops every scan already built.
        if (!entry.scan->setupScan(this, line, doc_.fps, frame->isField(), error)) {
            doc_.prompts().message(error);
            lines_.clear();
            return false;
        }
        lines_.push_back(std::move(entry));
    }
    if (lines_.empty()) {
        doc_.prompts().message(WidthText::NoDimensions);
        return false;
    }
    next_ = first_;
    total_ = last_ - first_;
    done_ = 0;
    started_ = true;
    return true;
}

// Feeds frame next_ to every scan as one row; a frame that cannot be selected ends the run.
bool CbvRun::step() {
    if (!started_ || cancelled_ || next_ >= last_) return false;
    const CZRimage* frame = doc_.movie->selectImage(next_++);
    if (!frame) return false;
    for (CbvLine& line : lines_) line.scan->addFrame(this, *frame);
    ++done_;
    return next_ < last_;
}

bool CbvRun::finish() {
    if (!started_) return false;
    started_ = false;
    doc_.selectFrame(0);
    for (CbvLine& line : lines_) {
        ZlineScanDoc& scan = *line.scan;
        if (!cancelled_) scan.afterRows();
        scan.stopScan(this);
        std::vector<double> accepted;
        for (double v : scan.velocities())
            if (v != -1.0) accepted.push_back(v);
        line.accepted = int(accepted.size());
        if (!accepted.empty()) {
            // Median of the accepted rows: with {3, 1, 2, 5}, m is 2 and nth_element places 3
            // there, the upper median of an even count. With no accepted row the velocity stays
            // -1.
            const size_t m = accepted.size() / 2;
            std::nth_element(accepted.begin(), accepted.begin() + ptrdiff_t(m), accepted.end());
            line.velocity = accepted[m];
        }
        scan.SetModifiedFlag();
        logPrintf("%s: velocity %.1f\n", scan.GetTitle().c_str(), line.velocity);
    }
    if (cancelled_) lines_.clear();
    return !cancelled_;
}
