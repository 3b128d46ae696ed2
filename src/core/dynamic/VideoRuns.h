#pragma once
// The long commands of the video document as step runs: one frame per step.
//
//     auto run = doc.filterRun(FilterCommand::LowPass, parameters);
//     if (run && run->start()) while (run->step()) {}
//     run->finish();
//
// Cancelling: a run that writes a new movie file discards that file and
// leaves the movie as it was; a run that changes the movie where it lies (a
// temporary movie file processed in place, or frames held in memory) keeps the
// frames done so far, and its history line says how far it got.

#include "core/analysis/filters/FilterCommands.h"
#include "core/image/ImageRect.h"
#include "core/movie/MovieRuns.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDidoRedDoc;
class CZRMovie;

struct AviRate {
    int rate = 30;
    int scale = 1;
};
// Frames per second as a rational the AVI header carries exactly (29.97... -> 30000/1001).
AviRate aviRateFor(double fps, const CZRMovie* movie);

// What the video runs share: the document, the range and the processing output.
class VideoRun : public MovieRun {
public:
    explicit VideoRun(CDidoRedDoc& doc) : doc_(doc) {}
    // The output file of a run that writes a new movie (empty otherwise).
    const std::string& output() const { return output_; }
    // Frames written or changed so far.
    int framesDone() const { return done_; }

protected:
    CZRMovie& movie();
    // Selects `first`, opens the processing output; false (and nothing changed)
    // when it cannot. A `format` asks for a new file of frames shaped like it.
    bool openOutput(int first, bool inPlace, const CZRimage* format = nullptr);
    // Ends the processing: true when the movie now lives in the output. On
    // cancel or failure a new output file is removed.
    bool closeOutput();
    // After a successful run: the document follows the movie to its new file.
    void adoptOutput(bool rangeConsumed);

    CDidoRedDoc& doc_;
    int first_ = 0, last_ = 0;
    bool started_ = false;
    bool changesWhereItLies_ = false; // in place, or a memory movie
    std::string output_;
};

// One image operation on every frame of the range, inside the document's ROI.
class FrameProcessRun : public VideoRun {
public:
    // `roi` is in frame coordinates (empty = whole frame), as applyFilter takes it.
    using FrameOp = std::function<void(CZRimage& frame, const ImageRect& roi)>;
    FrameProcessRun(CDidoRedDoc& doc, std::string historyText, FrameOp op, bool ignoresRoi = false);
    bool start() override;
    bool step() override;
    bool finish() override;

private:
    const char* verb() const override { return "Processing"; }
    std::string historyText_;
    FrameOp op_;
    bool ignoresRoi_;
};

// Every frame of the range into a new movie of another kind (colour planes to
// colour, a mosaic to grey): one movie file holds frames of one kind only.
class FrameConvertRun : public VideoRun {
public:
    using Convert = std::function<void(const CZRimage& frame, CZRimage& out)>;
    FrameConvertRun(CDidoRedDoc& doc, std::string historyWord, int outputKind, Convert convert);
    bool start() override;
    bool step() override;
    bool finish() override;

private:
    const char* verb() const override { return "Converting"; }
    std::string historyWord_;
    int outputKind_;
    Convert convert_;
    std::unique_ptr<CZRimage> out_;
};

// Frame-pair commands, written as a new movie.
class FramePairRun : public VideoRun {
public:
    enum class Kind { SubtractTrace, SquareToNext, SquareToCurrent };
    FramePairRun(CDidoRedDoc& doc, Kind kind);
    bool start() override;
    bool step() override;
    bool finish() override;

private:
    const char* verb() const override { return "Processing"; }
    Kind kind_;
    CZRimage other_, reference_;
};

// Writes the kept frames as a new movie.
class DeleteFramesRun : public VideoRun {
public:
    DeleteFramesRun(CDidoRedDoc& doc, bool deleteSelected);
    bool start() override;
    bool step() override;
    bool finish() override;

private:
    const char* verb() const override { return "Copying"; }
    bool deleteSelected_;
    std::vector<int> kept_;
    size_t next_ = 0;
};

// The uncompressed AVI export; a cancelled or failed export leaves no file.
class VideoExportRun : public VideoRun {
public:
    VideoExportRun(CDidoRedDoc& doc, std::string path, AviRate rate, int first, int last);
    bool start() override;
    bool step() override;
    bool finish() override;
    const std::string& path() const { return path_; }
    const std::string& result() const { return export_.result(); }

private:
    const char* verb() const override { return "Exporting"; }
    std::string path_;
    AviExportRun export_;
};
