/*
 * Runs a line scan one frame at a time. start normalises the range, sizes the document's ring from
 * it and sets up the scan. step hands each frame to the document until the range ends or a frame
 * cannot be read, and finish computes the velocities and stops the scan. step and finish do
 * nothing until a start has set the document, and finish clears it, so a second finish does
 * nothing.
 */
#include "core/linescan/LineScanRun.h"

#include "core/movie/CZRMovie.h"

#include <algorithm>

bool LineScanRun::start(ZlineScanDoc& doc, CZRMovie& movie, const ScanLine& line, double fps, int first,
                        int last, std::string& error) {
    movie.normaliseRange(first, last);
    if (last <= first) {
        error = "The movie has no frames in that range.";
        return false;
    }
    CZRimage* frame = movie.selectImage(first);
    if (!frame) {
        error = "The first frame cannot be read.";
        return false;
    }
    // Every frame is a row of the scan: the ring holds them all.
    const int64_t rows = (int64_t(last - first) + doc.samplePeriod - 1) / doc.samplePeriod;
    // Example: 100 frames with samplePeriod 2 give (100 + 1) / 2 = 50 rows; the clamp keeps
    // between 2 and MaxRows.
    doc.pointsToSample = int32_t(std::clamp<int64_t>(rows, 2, MaxRows));
    if (!doc.setupScan(this, line, fps, frame->isField(), error)) return false;
    doc_ = &doc;
    movie_ = &movie;
    first_ = next_ = first;
    last_ = last;
    done_ = 0;
    cancelled_ = failed_ = false;
    return true;
}

bool LineScanRun::step() {
    if (!doc_ || cancelled_ || failed_ || next_ >= last_) return false;
    const CZRimage* frame = movie_->selectImage(next_);
    if (!frame) {
        failed_ = true;
        return false;
    }
    doc_->addFrame(this, *frame);
    ++next_;
    ++done_;
    // True means frames remain; a frame that cannot be read sets failed_, so every later call
    // returns false.
    return next_ < last_;
}

double LineScanRun::fraction() const {
    return last_ > first_ ? double(next_ - first_) / (last_ - first_) : 1.0;
}

std::string LineScanRun::progress() const {
    return "Line scan: frame " + std::to_string(next_) + " of " + std::to_string(last_);
}

void LineScanRun::finish() {
    if (!doc_) return;
    if (doc_->cbvOn)
        doc_->afterRows();
    else
        doc_->recalculate();
    doc_->stopScan(this);
    doc_ = nullptr;
}
