/*
 * Keeps the playback state the view's timer reads: whether it plays, whether it loops, and the
 * step. Each tick maps the current frame to the next one and says whether to go on.
 */
#include "core/dynamic/VideoPlayback.h"

#include "core/movie/CZRMovie.h"
#include "core/movie/MovieAcquisition.h"

#include <cstdio>

void VideoPlayback::start(bool loop) {
    playing_ = true;
    loop_ = loop;
    step_ = 1;
}

void VideoPlayback::stop() {
    playing_ = false;
    loop_ = false;
}

void VideoPlayback::doubleStep() {
    // Far beyond any movie; keeps the doubling from overflowing.
    if (step_ < (1 << 20)) step_ *= 2;
}

void VideoPlayback::halveStep() {
    if (step_ >= 2) step_ /= 2;
}

std::string VideoPlayback::stepMark() const {
    if (step_ <= 1) return {};
    char text[32];
    // E.g. a step of 4 gives ">>x4".
    std::snprintf(text, sizeof text, ">>x%1i", step_);
    return text;
}

VideoPlayback::Tick VideoPlayback::tick(int current, int count) {
    if (count <= 0) {
        stop();
        return {0, false};
    }
    const int last = count - 1;
    // E.g. 10 frames, current 8, step 4: 12 is past 9, so the tick shows frame 0.
    if (loop_) return {current + step_ > last ? 0 : current + step_, true};
    if (current >= last) {
        stop();
        return {0, false};
    }
    // E.g. 10 frames, current 8, step 4: the tick shows frame 9, and the next tick finds the last
    // frame and stops.
    return {current + step_ > last ? last : current + step_, true};
}

bool VideoPlayback::canPlay(const CZRMovie* movie) {
    if (!movie || movie->count <= 0 || movie->recording()) return false;
    if (MovieAcquisition* acquisition = movieAcquisition(); acquisition && acquisition->isFeeding(*movie))
        return false;
    return movie->mode == MovieMode::Memory || movie->mode == MovieMode::File ||
           movie->mode == MovieMode::Avi;
}
