/*
 * Encodes a finished recording, one frame per step, from the movie file into the AVI the recording
 * was meant for, then has the movie switch to that AVI. start() picks x264, or FFV1 when x264 is
 * missing, and opens an AviWriter sized from the movie's template image. Each step() writes the
 * next frame; a Bayer frame first goes into a three-byte colour scratch image. finish() closes the
 * writer and has the movie adopt the AVI; on any failure or cancellation it deletes the AVI and
 * keeps the movie file. fail() keeps only the first error.
 */
#include "core/movie/AviRecordingEncodeRun.h"

#include "core/movie/AviWriter.h"
#include "core/movie/CZRMovie.h"
#include "core/shell/Log.h"

#include <cstdio>

AviRecordingEncodeRun::AviRecordingEncodeRun(CZRMovie& movie, Finished finished)
    : movie_(movie), finished_(std::move(finished)) {}

AviRecordingEncodeRun::~AviRecordingEncodeRun() {
    // The ended_ guard means the finished callback fires at most once, whether finish() was called
    // by the caller or only here.
    if (!ended_) finish();
}

void AviRecordingEncodeRun::fail(const std::string& why) {
    // The first failure wins, so a later error from closing the writer does not replace the reason
    // the user is shown.
    if (failed_) return;
    failed_ = true;
    error_ = "The AVI \"" + avi_ + "\" could not be written (" + why + "); the recording is kept in \"" +
             movie_.fileName + "\".";
    logPrintf("%s\n", error_.c_str());
}

bool AviRecordingEncodeRun::start() {
    // No pending encode or no frames: the run fails at once without touching any file, and
    // finish() still has adoptEncodedAvi refuse and keeps the movie file.
    if (!movie_.encodePending() || movie_.count < 1) {
        failed_ = true;
        error_ = "There is no recording to encode.";
        return false;
    }
    avi_ = movie_.aviTargetName();
    total_ = movie_.count;
    done_ = next_ = 0;
    const CZRimage& shape = movie_.templateImage;
    // x264 as the recorder always used; FFV1 when this FFmpeg lacks it.
    const AviCodec codec = AviWriter::available(AviCodec::X264) ? AviCodec::X264 : AviCodec::Ffv1;
    writer_ = std::make_unique<AviWriter>();
    std::string why;
    logPrintf("encoding %i frames of %s into %s\n", total_, movie_.fileName.c_str(), avi_.c_str());
    // Checked again because the fallback FFV1 may be missing as well.
    if (!AviWriter::available(codec)) {
        fail("FFmpeg has no lossless video encoder");
    } else if (!writer_->open(avi_, codec, shape.width, shape.height, shape.colourSet == ColourSet::Grey,
                              movie_.rate > 0 ? movie_.rate : 30, movie_.scale > 0 ? movie_.scale : 1, why)) {
        fail(why);
    } else {
        created_ = true;
    }
    return !failed_;
}

bool AviRecordingEncodeRun::step() {
    // Returns false once nothing is left to do, so a stepping loop also stops after a failure or a
    // cancel.
    if (failed_ || cancelled_ || !writer_ || next_ >= total_) return false;
    const CZRimage* frame = movie_.peekImage(next_);
    std::string why;
    if (!frame) {
        fail("frame " + std::to_string(next_) + " cannot be read");
        return false;
    }
    if (frame->colourSet == ColourSet::Bayer) {
        colour_.setColourSet(ColourSet::Colour);
        // Three bytes per pixel, so the writer's colour check accepts the copy.
        if (!colour_.resizedata(frame->width, frame->height, 3)) {
            fail("no memory");
            return false;
        }
        colour_.copyPixels(*frame);
        frame = &colour_;
    }
    if (!writer_->write(*frame, why)) {
        fail(why);
        return false;
    }
    ++next_;
    ++done_;
    // True only while frames remain, so the loop ends right after the last frame is written.
    return next_ < total_;
}

bool AviRecordingEncodeRun::finish() {
    // A second call changes nothing and returns the same outcome.
    if (ended_) return !failed_ && !cancelled_;
    ended_ = true;
    std::string why;
    // Flushing and writing the trailer can still fail, for example when the disc is full; the run
    // is then failed like a frame error.
    if (writer_ && !writer_->finish(why)) fail(why);
    writer_.reset();
    // A cancel is turned into a failure so that the partial AVI is removed below.
    if (!failed_ && cancelled_) {
        failed_ = true;
        error_ = "Encoding cancelled: the recording is kept in \"" + movie_.fileName + "\".";
    }
    bool ok = !failed_;
    // adoptEncodedAvi reopens the movie as the AVI. If it refuses, its error text becomes the
    // run's error, and the movie file is kept.
    if (ok && !movie_.adoptEncodedAvi()) {
        ok = false;
        fail(movie_.errorText());
    }
    if (!ok) {
        // Half an AVI is no use to anyone; the movie file holds every frame.
        if (created_) std::remove(avi_.c_str());
        movie_.keepUnencoded();
    }
    if (finished_) finished_(ok, error_);
    return ok;
}
