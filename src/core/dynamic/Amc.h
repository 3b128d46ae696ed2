#pragma once
// Automatic movement correction (AMC) of a movie: every frame of a range is
// given the integer offset that lays it over a reference ("base") frame, in
// its frame header. Pixels are never moved.
//
// amcStart and amcStep are the two halves of a run over the run state kept in
// AmcSettings; AmcRun wraps them as a step run for the desktop program (one
// step per timer tick, with a progress window and Cancel) and for the
// command-line tool and tests (a loop):
//
//     AmcRun run(movie, settings, first, last, regions);
//     if (run.start()) { while (run.step()) {} }
//     run.finish();
//
// The run writes a log beside the movie file (movie file name + ".amclog.txt")
// with every decision it takes.

#include "core/dynamic/AmcSettings.h"
#include "core/movie/MovieRuns.h"

#include <string>
#include <vector>

class CDimList;
class CZRMovie;

// The log of a movie's runs; "" for a movie without a file.
std::string amcLogPath(const CZRMovie& movie);

// Prepares the base, its pyramid, the limits, the threshold and the log of the
// run whose start, end, engine, regions, reference and thresholdsq the caller
// set. False when the movie has no frames or the images cannot be made.
bool amcStart(CZRMovie& movie, AmcSettings& settings, const std::string& logPath);

// Aligns the next frame; false when the run is over (frame 0 is then
// selected and the log closed).
bool amcStep(CZRMovie& movie, AmcSettings& settings);

// The regions of an "amc" dimension list: each shape's bounding rectangle, and
// the frame named by its label. False with a message in `error` when a label
// is not a frame of first..last-1.
bool amcRegionsFromList(const CDimList& list, int first, int last, std::vector<AmcRegion>& regions,
                        std::string& error);

class AmcRun : public MovieRun {
public:
    // first..last as the document's range (-1: from the first / to the last
    // frame); `regions` are the document's AMC regions (engine 1). An empty
    // `logPath` takes amcLogPath(movie).
    AmcRun(CZRMovie& movie, AmcSettings& settings, int first, int last, std::vector<AmcRegion> regions = {},
           std::string logPath = {});

    // False when the run is refused (a run in progress, no frames, a movie
    // being recorded or processed) or cannot start; error() says why.
    // More regions for engine 1, before start.
    void addRegions(const std::vector<AmcRegion>& regions) {
        regions_.insert(regions_.end(), regions.begin(), regions.end());
    }
    bool start() override;
    bool step() override;
    // Closes the log and frees the run images; keeps the base built from the
    // regions for the document to open. False when the run was cancelled.
    bool finish() override;
    std::string progressText() const override;

    const std::string& error() const { return error_; }
    // The engine that ran (regions fall back to the whole image without any).
    int engine() const { return engine_; }
    // After finish of an engine-1 run: the base built from the regions, at
    // its offsets (the document saves it as "-AMCbase.cs1").
    const CZRimage* regionsBase() const { return regionsBase_.data ? &regionsBase_ : nullptr; }

private:
    const char* verb() const override { return "Aligning"; }

    CZRMovie& movie_;
    AmcSettings& settings_;
    int first_, last_;
    std::vector<AmcRegion> regions_;
    std::string logPath_;
    std::string error_;
    int engine_ = AmcEngine::Whole;
    bool started_ = false;
    CZRimage regionsBase_;
};
