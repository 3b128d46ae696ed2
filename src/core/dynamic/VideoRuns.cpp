/*
 * Runs the video's range commands through the movie's processing output. A caller uses each run as
 * start, then step while step returns true, then finish. Start takes the range from the document,
 * with last_ one past the final frame, and opens the output. Step handles one frame and moves on,
 * and selecting the next frame writes the one just done. Finish writes what is still pending,
 * closes the output and records the result; VideoExportRun instead hands each phase to an AVI
 * export.
 */
#include "core/dynamic/VideoRuns.h"

#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/FrameOps.h"
#include "core/shell/Log.h"

#include <cstdio>

namespace {
// The document's ROI in frame coordinates (empty: no ROI). The view draws each
// frame at its offsets under a fixed ROI, so the ROI covers the pixels shown
// under it: stored pixel = ROI position - the frame's offset.
ImageRect roiOver(const CDidoRedDoc& doc) {
    if (!doc.hasRoi()) return {};
    return ImageRect{doc.roi.left, doc.roi.top, doc.roi.right, doc.roi.bottom}.normalized();
}

// How far a run that changed the frames where they lie got before it stopped.
std::string stoppedNote(bool cancelled, int done, int total, int first) {
    const std::string why = cancelled ? "cancelled" : "stopped by a write error";
    // E.g. a run cancelled after 3 of 10 frames starting at frame 5 gives " (cancelled after 3 of
    // 10 frames: 5 to 7)".
    if (done == 0) return " (" + why + " before any frame)";
    return " (" + why + " after " + std::to_string(done) + " of " + std::to_string(total) +
           " frames: " + std::to_string(first) + " to " + std::to_string(first + done - 1) + ")";
}
} // namespace

// ---- VideoRun ---------------------------------------------------------------

CZRMovie& VideoRun::movie() {
    return *doc_.movie;
}

bool VideoRun::openOutput(int first, bool inPlace, const CZRimage* format) {
    CZRMovie& m = movie();
    m.selectImage(first);
    // True when the frames are rewritten in their own storage. That needs no conversion format,
    // and either a movie in memory or an in-place pass over an unlinked movie file without
    // per-frame records while compressed output is off. A run stopped part way then leaves some
    // frames changed, which the finish methods note.
    changesWhereItLies_ =
        !format && (m.mode == MovieMode::Memory || (inPlace && !m.linked && m.mode == MovieMode::File &&
                                                    !m.perFrameRecords && !CDidoRedDoc::compressOutput()));
    started_ = format ? m.openprocessingAs(*format) : m.openprocessing(inPlace);
    if (!started_) {
        doc_.syncImage();
        return false;
    }
    // Empty when the output is the movie's own file, so a failed run never deletes its source.
    output_ = m.processingOutput() == m.fileName ? std::string() : m.processingOutput();
    doc_.syncImage();
    return true;
}

bool VideoRun::closeOutput() {
    CZRMovie& m = movie();
    // A cancelled run fails even when closing succeeds. Any separate output file is then removed
    // and frame 0 is shown.
    if (cancelled_) m.cancelprocessing();
    const bool ok = m.closeprocessing() && !cancelled_;
    started_ = false;
    if (!ok && !output_.empty()) {
        std::remove(output_.c_str());
        output_.clear();
    }
    if (!ok) {
        m.selectImage(0);
        doc_.syncImage();
    }
    return ok;
}

void VideoRun::adoptOutput(bool rangeConsumed) {
    CZRMovie& m = movie();
    m.selectImage(0);
    doc_.moviePath = m.fileName;
    if (rangeConsumed) doc_.rangeFirst = doc_.rangeLast = -1;
    doc_.syncImage();
}

// ---- FrameProcessRun -------------------------------------------------------

FrameProcessRun::FrameProcessRun(CDidoRedDoc& doc, std::string historyText, FrameOp op, bool ignoresRoi)
    : VideoRun(doc), historyText_(std::move(historyText)), op_(std::move(op)), ignoresRoi_(ignoresRoi) {}

bool FrameProcessRun::start() {
    if (!doc_.hasFrames()) return false;
    doc_.normalisedRange(first_, last_);
    total_ = last_ - first_;
    done_ = 0;
    // A range of no frames returns false before any output is opened; frames are processed in
    // place.
    return total_ > 0 && openOutput(first_, true);
}

bool FrameProcessRun::step() {
    CZRMovie& m = movie();
    if (!started_ || m.processingFailed()) return false;
    if (cancelled_) return false;
    CZRimage& frame = m.currentImage();
    // An op that ignores the ROI gets an empty rectangle, and each op decides what empty means.
    op_(frame, ignoresRoi_ ? ImageRect{} : roiOver(doc_));
    ++done_;
    // E.g. with first_ 2 and last_ 5, frames 2, 3 and 4 are processed, and the run stops at 4.
    if (m.current + 1 >= last_) return false; // the last frame: finish writes it
    m.selectImage(m.current + 1);             // writes the frame just done
    doc_.syncImage();
    return !m.processingFailed();
}

bool FrameProcessRun::finish() {
    if (!started_) return false;
    CZRMovie& m = movie();
    if (!cancelled_ && !m.processingFailed()) m.writeCurrentFrame();
    const bool whereItLies = changesWhereItLies_;
    // When cancelled this counts the frames processed; otherwise it counts the frames the movie
    // reports as written.
    const int done = cancelled_ ? done_ : m.written;
    const bool ok = closeOutput();
    std::string line = historyText_;
    // The range is cleared unless the frames changed where they lie or the range covered the whole
    // movie.
    if (ok) {
        // A new file holds only the frames of the range.
        adoptOutput(!whereItLies && (first_ != 0 || last_ != m.count));
    } else if (whereItLies && done > 0) {
        line += stoppedNote(cancelled_, done, total_, first_);
    } else {
        doc_.UpdateAllViews(nullptr);
        return false;
    }
    doc_.AppendRoiNote(line);
    doc_.noteProcessed(line);
    doc_.UpdateAllViews(nullptr);
    return ok;
}

// ---- FrameConvertRun --------------------------------------------------------

FrameConvertRun::FrameConvertRun(CDidoRedDoc& doc, std::string historyWord, int outputKind, Convert convert)
    : VideoRun(doc), historyWord_(std::move(historyWord)), outputKind_(outputKind),
      convert_(std::move(convert)) {}

bool FrameConvertRun::start() {
    if (!doc_.hasFrames()) return false;
    doc_.normalisedRange(first_, last_);
    total_ = last_ - first_;
    done_ = 0;
    const CZRimage& frame = movie().currentImage();
    // The output image has the shown frame's size and field mode and the run's output kind. A null
    // data pointer stops the start before the output opens.
    out_ = std::make_unique<CZRimage>(frame.width, frame.height, 0, frame.fieldMode, outputKind_);
    return total_ > 0 && out_->data && openOutput(first_, false, out_.get());
}

bool FrameConvertRun::step() {
    CZRMovie& m = movie();
    if (!started_ || m.processingFailed() || cancelled_) return false;
    const CZRimage& frame = m.currentImage();
    CZRimage& out = *out_;
    convert_(frame, out);
    // The output copies the frame's number, field mode and origins, so the new movie keeps its
    // numbering and offsets.
    out.frameNumber = frame.frameNumber;
    out.fieldMode = frame.fieldMode;
    out.xOrigin = frame.xOrigin;
    out.yOrigin = frame.yOrigin;
    if (!m.writeProcessedFrame(out)) return false;
    ++done_;
    if (m.current + 1 >= last_) return false;
    m.selectImage(m.current + 1);
    doc_.syncImage();
    return !m.processingFailed();
}

bool FrameConvertRun::finish() {
    if (!started_) return false;
    const bool ok = closeOutput();
    if (ok) {
        // The range is cleared unless it covered the whole movie.
        adoptOutput(first_ != 0 || last_ != movie().count);
        doc_.noteProcessed(historyWord_ + "\r\n");
    }
    doc_.UpdateAllViews(nullptr);
    return ok;
}

// ---- FramePairRun ----------------------------------------------------------

FramePairRun::FramePairRun(CDidoRedDoc& doc, Kind kind) : VideoRun(doc), kind_(kind) {}

bool FramePairRun::start() {
    if (!doc_.hasFrames()) return false;
    CZRMovie& m = movie();
    doc_.normalisedRange(first_, last_);
    const bool toNext = kind_ != Kind::SquareToCurrent;
    // Kinds that compare with the next frame use the range's last frame only as a partner, so a
    // range of 10 frames gives 9 results; SquareToCurrent needs only one frame.
    total_ = last_ - first_ - (toNext ? 1 : 0);
    done_ = 0;
    if (total_ < 1) {
        doc_.prompts().message(toNext ? "The range needs at least two frames." : "The range holds no frame.");
        return false;
    }
    // SquareToCurrent copies the shown frame into reference_ before the output opens; a negative
    // result from getImage stops the start.
    if (kind_ == Kind::SquareToCurrent && m.getImage(m.current, reference_) < 0) return false;
    return openOutput(first_, false);
}

bool FramePairRun::step() {
    CZRMovie& m = movie();
    if (!started_ || m.processingFailed() || cancelled_) return false;
    const int i = m.current;
    CZRimage& frame = m.currentImage();
    if (kind_ == Kind::SquareToCurrent) {
        squareDifference(frame, reference_);
    } else {
        // The partner is fetched into other_ at each step; the frame itself is changed in place.
        if (m.getImage(i + 1, other_) < 0) return false;
        if (kind_ == Kind::SubtractTrace)
            subtractTrace(frame, other_);
        else
            squareDifference(frame, other_);
    }
    ++done_;
    // The partner kinds stop when done_ reaches total_. For range 0 to 10, once frame 8 is done,
    // selecting 9 writes it, and frame 9 itself is never written.
    if (kind_ == Kind::SquareToCurrent && i + 1 >= last_) return false; // finish writes it
    m.selectImage(i + 1);                                               // writes frame i
    doc_.syncImage();
    // With a next frame, the range's last frame only serves as the partner.
    return done_ < total_ && !m.processingFailed();
}

bool FramePairRun::finish() {
    if (!started_) return false;
    CZRMovie& m = movie();
    // Only SquareToCurrent has a frame left to write; the partner kinds wrote their last result
    // when they moved to the partner.
    if (!cancelled_ && !m.processingFailed() && kind_ == Kind::SquareToCurrent) m.writeCurrentFrame();
    const bool ok = closeOutput();
    if (ok) {
        adoptOutput(true);
        const char* word = kind_ == Kind::SubtractTrace  ? "Subtract trace"
                           : kind_ == Kind::SquareToNext ? "Square of differences"
                                                         : "Square of differences to current image";
        doc_.noteProcessed(std::string(word) + "\r\n");
    } else if (changesWhereItLies_ && done_ > 0) {
        // A failed run that changed frames where they lie still notes how far it got.
        doc_.noteProcessed("frame-pair processing" + stoppedNote(cancelled_, done_, total_, first_) + "\r\n");
    }
    doc_.UpdateAllViews(nullptr);
    return ok;
}

// ---- DeleteFramesRun -------------------------------------------------------

DeleteFramesRun::DeleteFramesRun(CDidoRedDoc& doc, bool deleteSelected)
    : VideoRun(doc), deleteSelected_(deleteSelected) {}

bool DeleteFramesRun::start() {
    if (!doc_.hasFrames()) return false;
    doc_.normalisedRange(first_, last_);
    kept_.clear();
    // A frame is kept when whether it lies in the range differs from deleteSelected. With 10
    // frames, range 2 to 5 and deleteSelected true, frames 0, 1 and 5 to 9 are kept.
    for (int i = 0, n = doc_.frameCount(); i < n; ++i)
        if ((i >= first_ && i < last_) != deleteSelected_) kept_.push_back(i);
    if (kept_.empty()) {
        doc_.prompts().message("No frame would be left.");
        return false;
    }
    if (int(kept_.size()) == doc_.frameCount()) return false; // nothing to delete
    total_ = int(kept_.size());
    done_ = 0;
    next_ = 1;
    // The output starts at the first kept frame, and next_ indexes the kept frame to select next.
    return openOutput(kept_[0], false);
}

bool DeleteFramesRun::step() {
    CZRMovie& m = movie();
    if (!started_ || m.processingFailed() || cancelled_) return false;
    if (next_ >= kept_.size()) return false;
    // Selecting each kept frame writes the previous one, so deleted frames are never selected;
    // finish writes the last kept frame.
    m.selectImage(kept_[next_++]); // writes the frame kept before
    done_ = int(next_) - 1;
    doc_.syncImage();
    return next_ < kept_.size() && !m.processingFailed();
}

bool DeleteFramesRun::finish() {
    if (!started_) return false;
    CZRMovie& m = movie();
    if (!cancelled_ && !m.processingFailed()) m.writeCurrentFrame();
    const bool ok = closeOutput();
    if (ok) {
        done_ = total_;
        adoptOutput(true);
        const bool fields = m.currentImage().isField();
        // Frames to record follow the new count, halved when the frames are fields.
        doc_.framesToRecord = fields ? m.count / 2 : m.count;
        doc_.SetModifiedFlag(true);
    }
    doc_.UpdateAllViews(nullptr);
    return ok;
}

// ---- VideoExportRun --------------------------------------------------------

VideoExportRun::VideoExportRun(CDidoRedDoc& doc, std::string path, AviRate rate, int first, int last)
    : VideoRun(doc), path_(std::move(path)),
      export_(*doc.movie, path_, rate.rate, 1, first, last, AviCodec::Uncompressed, false, rate.scale) {
    // The range serves only for progress: total_ is last minus first, never below 0.
    first_ = first;
    last_ = last;
}

bool VideoExportRun::start() {
    started_ = export_.start();
    total_ = std::max(last_ - first_, 0);
    done_ = 0;
    return started_;
}

bool VideoExportRun::step() {
    // A cancel is passed on to the export before its step; progress is the export's own frame
    // count.
    if (cancelled_) export_.cancel();
    const bool more = export_.step();
    done_ = export_.frames();
    return more;
}

bool VideoExportRun::finish() {
    if (cancelled_) export_.cancel();
    // A cancelled export counts as failed even when the export itself finishes.
    const bool ok = export_.finish() && !cancelled_;
    if (!ok && started_) std::remove(path_.c_str()); // only what this export began
    started_ = false;
    logPrintf("%s\n", export_.result().c_str());
    doc_.syncImage();
    return ok;
}
