#pragma once
// A line scan over a range of a movie's frames, one frame per step: the video
// view drives it from a timer, the command-line tool in a loop.

#include "core/linescan/ZlineScanDoc.h"

class CZRMovie;

class LineScanRun {
public:
    // A longer range keeps its last rows: the traces are rings of at most this many.
    static constexpr int64_t MaxRows = 100000;
    // Sets up the scan on `line` for frames first..last (last excluded,
    // normalised as every movie range). False with the reason.
    bool start(ZlineScanDoc& doc, CZRMovie& movie, const ScanLine& line, double fps, int first, int last,
               std::string& error);
    // One frame; false when none remains.
    bool step();
    double fraction() const;
    std::string progress() const;
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    // Ends the scan: the velocities (all of them when they were not computed
    // on the way) and what follows them.
    void finish();
    int framesRead() const { return done_; }

private:
    ZlineScanDoc* doc_ = nullptr;
    CZRMovie* movie_ = nullptr;
    int first_ = 0, last_ = 0, next_ = 0, done_ = 0;
    bool cancelled_ = false;
    bool failed_ = false;
};
