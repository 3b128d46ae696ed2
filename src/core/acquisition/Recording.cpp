/*
 * Glue between windowless callers and the camera layer. recordRectangle, recordingPath and the
 * sequence arithmetic prepare the arguments. A RecordingSession is used as start, then step until
 * it returns false, then stop. start checks the camera and has the movie begin recording, step
 * pumps frames through fgwait and watches fgRecordDone, and stop gathers the figures and encodes
 * an AVI if the movie still needs one.
 */
#include "core/acquisition/Recording.h"

#include "core/acquisition/FrameGrabber.h"
#include "core/movie/AviRecordingEncodeRun.h"
#include "core/movie/CZRMovie.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

// The rectangle is normalized first, so a region dragged right to left still counts. For example,
// (1200, 900)-(1400, 1000) on a 1280 x 960 frame clips to (1200, 900)-(1280, 960). A region wholly
// outside the frame gives the whole frame.
ImageRect recordRectangle(const ImageRect& roi, int frameWidth, int frameHeight) {
    const ImageRect frame{0, 0, frameWidth, frameHeight};
    const ImageRect r = roi.normalized();
    if (r.isEmpty()) return frame;
    const ImageRect clipped = r.intersected(frame);
    return clipped.isEmpty() ? frame : clipped;
}

// symlink_status makes a dangling link count as taken. An error reading a status makes exists()
// false, so that name ends the search.
std::string freshPath(const std::string& stem, const std::string& extension) {
    std::error_code ec;
    std::string candidate = stem + extension;
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n)
        candidate = stem + "_" + std::to_string(n) + extension;
    return candidate;
}

std::string recordingPath(const std::string& folder, const std::string& base, std::time_t when,
                          const std::string& extension) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d_%H%M%S", &local);
    return freshPath((fs::path(folder) / (base + stamp)).string(), extension);
}

// The first kept frame lasts one frame time and each further one adds skip + 1. With 10 frames,
// skip 2 and fps 30, that is (9 * 3 + 1) / 30, about 0.93 s.
double sequenceSeconds(int frames, int skip, int fps) {
    if (fps <= 0) return 0;
    return ((frames - 1.0) * (skip + 1.0) + 1.0) / fps;
}

// The inverse of sequenceSeconds, truncated. For 1 s at skip 2 and fps 30, (30 - 1) / 3 + 1 is
// about 10.7, so 10 frames. NaN, zero or negative seconds give 1, and the result is capped at
// 100000000.
int framesForSeconds(double seconds, int skip, int fps) {
    if (!(seconds > 0) || fps <= 0) return 1;
    const double frames = (seconds * fps - 1.0) / (skip + 1.0) + 1.0;
    return frames < 1 ? 1 : frames > 1e8 ? 100000000 : int(frames);
}

namespace {
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

bool RecordingSession::start(CZRMovie& movie, int frames, const std::string& path, int skip,
                             const ImageRect& rect, std::string& error) {
    // Cleared first, so after a failed start both step and stop do nothing.
    movie_ = nullptr;
    if (fgDevice() < 0) {
        error = "The camera is not open.";
        return false;
    }
    if (frames < 1) {
        error = "A recording needs at least one frame.";
        return false;
    }
    startTime_ = now();
    silentWaits_ = 0;
    // Record succeeding is not enough: the camera layer must also report recording. Otherwise a
    // movie left half started is stopped again.
    if (!movie.Record(frames, path, skip, rect.left, rect.top, rect.width(), rect.height(), true) ||
        !fgIsRecording()) {
        error = movie.errorText().empty() ? "failed to start recording!" : movie.errorText();
        if (movie.recording()) movie.stopRecording();
        return false;
    }
    movie_ = &movie;
    return true;
}

bool RecordingSession::step(int waitMilliseconds) {
    if (!movie_ || !fgIsRecording()) return false;
    // Checked before waiting, so a full movie ends the loop without waiting for another frame.
    if (fgRecordDone() == 0) return false; // the movie is full
    if (fgwait(waitMilliseconds) == FgCheck::NoFrame) {
        // A camera that sends nothing for ten waits in a row has stopped.
        if (++silentWaits_ >= 10) return false;
    } else {
        silentWaits_ = 0;
    }
    return fgIsRecording() && fgRecordDone() != 0;
}

// seconds runs from start to here; encoding time is kept apart in encodeSeconds. missed is read
// before the camera stops. dropped adds the camera's missed frames to the ones the movie had no
// room for.
RecordingFigures RecordingSession::stop() {
    RecordingFigures figures;
    if (!movie_) return figures;
    figures.seconds = now() - startTime_;
    figures.missed = fgMissedFrames();
    fgStopRecording(movie_);
    movie_->stopRecording();
    fgstop();
    figures.frames = movie_->count;
    figures.behind = movie_->droppedFrames();
    figures.dropped = figures.missed + figures.behind;
    figures.fps = figures.seconds > 0 ? figures.frames / figures.seconds : 0;
    figures.device = fgDeviceName();
    if (movie_->encodePending()) {
        const double encodeStart = now();
        AviRecordingEncodeRun encode(*movie_);
        if (!encode.runAll()) figures.encodeError = encode.error();
        figures.encodeSeconds = now() - encodeStart;
    }
    movie_ = nullptr;
    return figures;
}
