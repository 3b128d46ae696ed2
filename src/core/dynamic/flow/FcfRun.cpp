/*
 * Runs the FCF analysis one frame per step. start checks the video and block length and opens the
 * first block. Each step places one frame on the block's canvas at its offset minus the block's
 * smallest offset. After a block's last frame, its sums become an fcfdoc with a results row.
 * finish ends the run whether it completed or not.
 */
#include "core/dynamic/flow/FcfRun.h"

#include "core/dynamic/CDidoRedDoc.h"
#include "core/shell/UserPrompts.h"

#include <cmath>
#include <cstdio>

FcfRun::FcfRun(CDidoRedDoc& video, int blockLength, CResultDoc* results)
    : video_(video), blockLength_(blockLength), results_(results) {}

bool FcfRun::start() {
    if (!video_.hasFrames()) {
        error_ = VideoDocText::NoMovie;
        return false;
    }
    if (blockLength_ == 0) {
        error_ = "A block needs at least one frame (-1 takes the whole range).";
        return false;
    }
    // end_ is exclusive, since total_ is end_ - first_ and frames are read while next_ <
    // blockEnd_. An empty range returns false with no error text.
    video_.normalisedRange(first_, end_);
    if (blockLength_ < 0) blockLength_ = end_ - first_;
    total_ = end_ - first_;
    done_ = 0;
    blockStart_ = first_;
    started_ = total_ > 0 && beginBlock();
    return started_;
}

bool FcfRun::beginBlock() {
    CZRMovie& movie = *video_.movie;
    // Range 0 to 250 with blocks of 100 gives [0,100), [100,200) and [200,250).
    blockEnd_ = std::min(blockStart_ + blockLength_, end_);
    const OffsetBounds bounds = movie.offsetBounds(blockStart_, blockEnd_);
    minX_ = bounds.minX;
    minY_ = bounds.minY;
    if (!accumulator_.reset(bounds.width, bounds.height)) {
        error_ = "Not enough memory for a canvas of " + std::to_string(bounds.width) + " x " +
                 std::to_string(bounds.height) + " pixels.";
        return false;
    }
    next_ = blockStart_;
    maxX_ = minX_;
    maxY_ = minY_;
    return true;
}

bool FcfRun::step() {
    if (!started_ || cancelled_) return false;
    CZRMovie& movie = *video_.movie;
    // Cleared before the read, so an offset that getImage does not set is 0 and not the previous
    // frame's.
    frame_.xOrigin = 0;
    frame_.setYOrigin(0);
    if (movie.getImage(next_, frame_) < 0 || !grey_.set(frame_)) {
        error_ = "Cannot read image " + std::to_string(next_) + ".";
        started_ = false;
        return false;
    }
    // The block's largest offsets, reset by its first frame, give the top-left corner of the
    // region all its frames cover.
    maxX_ = next_ == blockStart_ ? frame_.xOrigin : std::max(maxX_, frame_.xOrigin);
    maxY_ = next_ == blockStart_ ? frame_.frameYOrigin() : std::max(maxY_, frame_.frameYOrigin());
    accumulator_.add(grey_, frame_.xOrigin - minX_, frame_.frameYOrigin() - minY_);
    ++next_;
    ++done_;
    if (next_ < blockEnd_) return true;
    endBlock();
    blockStart_ = blockEnd_;
    // Returns false after the last block. A failed beginBlock also stops the loop, through
    // started_.
    if (blockStart_ >= end_) return false;
    started_ = beginBlock();
    return started_;
}

void FcfRun::endBlock() {
    auto doc = std::make_unique<fcfdoc>();
    doc->quiet = video_.quiet;
    doc->OnNewDocument();
    doc->initFrom(video_);
    doc->setMaps(accumulator_.maps(), minX_, minY_);
    // The region every frame of the block covers (none left: the whole canvas).
    const ArchiveRect common{maxX_ - minX_, maxY_ - minY_, grey_.width, grey_.height};
    // The common region becomes the ROI only when it is a strict, non-empty part of the canvas.
    const ArchiveRect canvas{0, 0, doc->maps.width, doc->maps.height};
    if (common != canvas && !isEmptyRect(common)) doc->roi = common;
    char title[64];
    std::snprintf(title, sizeof title, " FCF-%i-%i", blockStart_, blockEnd_);
    doc->SetTitle(video_.GetTitle() + title);
    doc->recalculate();
    doc->SetModifiedFlag();
    // The row is kept even without a results table.
    rows_.push_back(doc->results());
    if (results_) doc->appendResults(*results_);
    documents_.push_back(std::move(doc));
}

bool FcfRun::finish() {
    if (video_.hasFrames()) video_.selectFrame(0);
    // The video is marked modified even after a cancel or failure.
    video_.SetModifiedFlag();
    started_ = false;
    return !cancelled_ && error_.empty();
}

std::string FcfRun::progressText() const {
    char text[80];
    std::snprintf(text, sizeof text, "processing images %i to %i", blockStart_, blockEnd_);
    return text;
}

std::unique_ptr<FcfRun> askFcfRun(CDidoRedDoc& video, CResultDoc* results) {
    if (!video.hasFrames()) {
        video.prompts().message(VideoDocText::NoMovie);
        return nullptr;
    }
    const std::optional<double> n = video.prompts().askNumber("Input", FcfBlockQuestion, -1);
    if (!n) return nullptr;
    // trunc turns 2.7 into 2 and -0.5 into 0, which is refused. The 1e9 bound keeps the int
    // conversion in range.
    if (std::trunc(*n) == 0 || !std::isfinite(*n) || std::abs(*n) > 1e9) {
        video.prompts().message("A block needs at least one frame (-1 takes the whole range).");
        return nullptr;
    }
    return std::make_unique<FcfRun>(video, int(std::trunc(*n)), results);
}
