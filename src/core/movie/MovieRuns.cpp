/*
 * Runs long movie operations one frame at a time: start once, step until it returns false, then
 * finish once, as runAll does in a loop. MovieSaveRun writes a frame range to a movie file through
 * the movie's processing calls, where selecting a frame writes the one selected before it.
 * AviExportRun places every stepSize_-th frame on a canvas and writes that canvas with an
 * AviWriter. done_ and total_ feed progressText.
 */
#include "core/movie/MovieRuns.h"

#include "core/movie/CZRMovie.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Shows done_ + 1 capped at total_ (at least 1); e.g. done_ 9 or 10 of total_ 10 both read "frame
// 10 of 10".
std::string MovieRun::progressText() const {
    return std::string(verb()) + " frame " + std::to_string(std::min(done_ + 1, std::max(total_, 1))) +
           " of " + std::to_string(total_);
}

// finish runs even when start fails, so each finish copes with a run that never started.
bool MovieRun::runAll() {
    if (start())
        while (step()) {
        }
    return finish();
}

// ---- dosave ----------------------------------------------------------------

MovieSaveRun::MovieSaveRun(CZRMovie& movie, std::string name, int first, int last)
    : movie_(movie), name_(std::move(name)), first_(first), last_(last) {}

bool MovieSaveRun::start() {
    logPrintf("movie::dosave:%s\n", name_.c_str());
    movie_.normaliseRange(first_, last_);
    total_ = std::max(last_ - first_, 0);
    if (total_ == 0) return false; // an empty range makes no movie file
    movie_.selectImage(first_);
    started_ = movie_.openprocessing(false, name_);
    next_ = first_ + 1;
    done_ = 0;
    return started_;
}

// E.g. first_ 0, last_ 3: start selects 0; the two steps select 1 and 2, writing 0 and 1, and the
// second step returns false; finish writes 2, so all 3 frames of total_ are written.
bool MovieSaveRun::step() {
    if (!started_ || next_ >= last_ || movie_.processingFailed()) return false;
    if (cancelled_) {
        movie_.cancelprocessing();
        return false;
    }
    movie_.selectImage(next_++); // writes the frame selected before
    ++done_;
    return next_ < last_ && !movie_.processingFailed();
}

// started_ is cleared first, so a repeated finish returns false; a cancel or an earlier failure
// skips the last frame.
bool MovieSaveRun::finish() {
    if (!started_) return false;
    started_ = false;
    if (cancelled_)
        movie_.cancelprocessing();
    else if (!movie_.processingFailed())
        movie_.writeCurrentFrame(); // the last frame, which no later selection writes
    done_ = total_;
    return movie_.closeprocessing() && !cancelled_;
}

// ---- saveAVI ---------------------------------------------------------------

AviExportRun::AviExportRun(CZRMovie& movie, std::string name, int rate, int step, int first, int last,
                           AviCodec codec, bool choose, int scale)
    : movie_(movie), name_(std::move(name)), rate_(rate), stepSize_(step), first_(first), last_(last),
      codec_(codec), scale_(scale > 0 ? scale : 1), choose_(choose) {}

bool AviExportRun::start() {
    result_ = "saveAVI::";
    failed_ = true;
    // failed_ stays true until start succeeds; out-of-range bounds fall back to the whole movie.
    if (first_ < 0 || first_ >= movie_.count) first_ = 0;
    if (last_ < 0 || last_ > movie_.count) last_ = movie_.count;
    // E.g. first_ 0, last_ 10, step 3: n is 3, while total_ below rounds up to 4 frames, namely 0,
    // 3, 6 and 9.
    const int n = stepSize_ >= 1 ? (last_ - first_) / stepSize_ : 0;
    if (n < 1) {
        result_ += "failed:n<1";
        return false;
    }
    if (choose_) {
        std::vector<AviCodec> offered;
        std::vector<std::string> labels;
        for (AviCodec c : {AviCodec::Uncompressed, AviCodec::X264, AviCodec::Ffv1})
            if (AviWriter::available(c)) {
                offered.push_back(c);
                labels.push_back(AviWriter::label(c));
            }
        std::optional<int> pick = userPrompts().choose("Video Compression", "Compressor:", labels, 0);
        // A dismissed prompt or an out-of-range pick falls back to uncompressed.
        codec_ = pick && *pick >= 0 && size_t(*pick) < offered.size() ? offered[size_t(*pick)]
                                                                      : AviCodec::Uncompressed;
        // Packs four characters into one number for the log, the first character in the lowest
        // byte.
        auto tag = [](const char* t) {
            return (unsigned long)(uint8_t(t[0]) | uint8_t(t[1]) << 8 | uint8_t(t[2]) << 16 |
                                   uint32_t(uint8_t(t[3])) << 24);
        };
        logPrintf("fcctype=%lu.fcchandler=%lu.Iq=%li.Ikey=%li,Idatarate=%li\n", tag("vidc"),
                  tag(AviWriter::handler(codec_)), -1L, 0L, 0L);
        if (codec_ == AviCodec::Uncompressed) result_ += "not compressing.";
    }
    const OffsetBounds bounds = movie_.offsetBounds(first_, last_);
    minX_ = bounds.minX;
    minY_ = bounds.minY;
    // Width rounds up to a multiple of 8 and height to an even number; e.g. bounds of 101 x 75
    // give a 104 x 76 canvas.
    const int width = (bounds.width + 7) / 8 * 8, height = (bounds.height + 1) / 2 * 2;
    // Grey canvases stay grey; a Bayer mosaic is exported demosaiced.
    const bool grey = movie_.templateImage.colourSet == ColourSet::Grey;
    canvas_.setColourSet(grey ? ColourSet::Grey : ColourSet::Colour);
    writer_ = std::make_unique<AviWriter>();
    std::string why;
    if (!canvas_.resizedata(width, height, grey ? 1 : 3) ||
        !writer_->open(name_, codec_, width, height, grey, rate_, scale_, why)) {
        logPrintf("saveAVI %s: %s\n", name_.c_str(), why.c_str());
        result_ += "failed AVI file open";
        writer_.reset();
        return false;
    }
    failed_ = false;
    next_ = first_;
    done_ = 0;
    total_ = (last_ - first_ + stepSize_ - 1) / stepSize_;
    return true;
}

bool AviExportRun::placeOnCanvas(const CZRimage& frame, int x, int y) {
    const CZRimage* source = &frame;
    if (frame.colourSet == ColourSet::Bayer) {
        colourFrame_.setColourSet(ColourSet::Colour);
        if (!colourFrame_.resizedata(frame.width, frame.height, 3)) return false;
        colourFrame_.copyPixels(frame);
        source = &colourFrame_;
    }
    // A field fills both frame lines of each of its rows.
    const int lines = frame.isField() ? 2 : 1;
    const int bpp = canvas_.bytesPerPixel;
    // Only columns inside the canvas are copied; e.g. x = -5 and width 100 on a 96-wide canvas
    // copy canvas columns 0 to 94, taken from source column 5 on.
    const int left = std::max(x, 0), right = std::min(x + source->width, canvas_.width);
    if (right <= left) return true;
    for (int r = 0; r < source->height; ++r)
        for (int l = 0; l < lines; ++l) {
            int cy = y + r * lines + l;
            if (cy < 0 || cy >= canvas_.height) continue;
            std::memcpy(canvas_.row(cy) + size_t(left) * bpp, source->row(r) + size_t(left - x) * bpp,
                        size_t(right - left) * bpp);
        }
    return true;
}

bool AviExportRun::step() {
    if (!writer_ || failed_ || next_ >= last_) return false;
    if (cancelled_) return false;
    std::string why;
    // Each frame goes on the canvas at its origin less minX_ and minY_.
    if (movie_.getImage(next_, frame_) < 0 ||
        !placeOnCanvas(frame_, frame_.xOrigin - minX_, frame_.frameYOrigin() - minY_) ||
        !writer_->write(canvas_, why)) {
        logPrintf("saveAVI frame %i: %s\n", next_, why.c_str());
        result_ += "bad frame";
        failed_ = true;
        return false;
    }
    ++writtenFrames_;
    ++done_;
    next_ += stepSize_;
    return next_ < last_;
}

bool AviExportRun::finish() {
    if (!writer_) return false;
    std::string why;
    // The writer is finished even after a failed or cancelled step; its own error is logged only
    // when no earlier one was.
    if (!writer_->finish(why) && !failed_) {
        logPrintf("saveAVI %s: %s\n", name_.c_str(), why.c_str());
        result_ += "bad frame";
        failed_ = true;
    }
    writer_.reset();
    if (failed_ || cancelled_) return false;
    result_ += "ok";
    return true;
}
