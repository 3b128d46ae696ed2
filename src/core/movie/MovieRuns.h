#pragma once
// Long work over the frames of a movie, cut into steps of one frame: the
// desktop program drives a run from a timer with a progress window and a
// Cancel button, the command-line tool and tests loop over step().
//
//     MovieSaveRun run(movie, "copy.mve", 0, -1);
//     if (run.start()) { while (run.step()) {} }
//     bool ok = run.finish();

#include "core/image/CZRimage.h"
#include "core/movie/AviWriter.h"

#include <memory>
#include <string>

class CZRMovie;

class MovieRun {
public:
    virtual ~MovieRun() = default;
    // False when there is nothing to do or the output cannot be opened
    // (finish() then reports the failure).
    virtual bool start() = 0;
    // One frame; true while more remain.
    virtual bool step() = 0;
    // Stops at the next step; finish() then keeps what was written.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    virtual bool finish() = 0;

    double progress() const { return total_ > 0 ? double(done_) / total_ : 1.0; }
    virtual std::string progressText() const;

    // start, every step, finish.
    bool runAll();

protected:
    virtual const char* verb() const = 0;
    int done_ = 0;
    int total_ = 0;
    bool cancelled_ = false;
};

// Writes frames first..last-1 to a new movie file through processing (dosave).
class MovieSaveRun : public MovieRun {
public:
    MovieSaveRun(CZRMovie& movie, std::string name, int first, int last);
    bool start() override;
    bool step() override;
    bool finish() override;

private:
    const char* verb() const override { return "Saving"; }
    CZRMovie& movie_;
    std::string name_;
    int first_, last_, next_ = 0;
    bool started_ = false;
};

// The AVI export: frames first, first+step, ... placed at their offsets on one
// canvas and written with the chosen encoder (saveAVI).
class AviExportRun : public MovieRun {
public:
    // Frames per second = rate / scale.
    AviExportRun(CZRMovie& movie, std::string name, int rate, int step, int first, int last, AviCodec codec,
                 bool choose = false, int scale = 1);
    bool start() override;
    bool step() override;
    bool finish() override;
    // The status words of the export ("saveAVI::ok", "saveAVI::failed:n<1").
    const std::string& result() const { return result_; }
    // Frames written.
    int frames() const { return writtenFrames_; }

private:
    const char* verb() const override { return "Exporting"; }
    bool placeOnCanvas(const CZRimage& frame, int x, int y);

    CZRMovie& movie_;
    std::string name_;
    int rate_, stepSize_, first_, last_, next_ = 0;
    AviCodec codec_;
    int scale_;
    bool choose_;
    std::string result_ = "saveAVI::";
    std::unique_ptr<AviWriter> writer_;
    CZRimage canvas_, frame_, colourFrame_;
    int minX_ = 0, minY_ = 0;
    int writtenFrames_ = 0;
    bool failed_ = false;
};
