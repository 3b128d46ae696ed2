#pragma once
// The functional capillary flow run over a video's range: blocks of n frames
// (n < 0: the whole range), each accumulated at the frames' movement-correction
// offsets into one FCF document with its results row. One frame per step, so
// the window stays live and Cancel answers within a frame; a block cut short
// by Cancel makes no document.
//
//     FcfRun run(video, 100, &table);
//     if (run.start()) while (run.step()) {}
//     run.finish();
//     for (auto& doc : run.takeDocuments()) ...

#include "core/dynamic/flow/FcfAccumulator.h"
#include "core/dynamic/flow/fcfdoc.h"
#include "core/movie/MovieRuns.h"

#include <memory>
#include <string>
#include <vector>

class CDidoRedDoc;
class CResultDoc;

inline constexpr const char* FcfBlockQuestion =
    "number of frames per FCD (-1 to use whole video or selection)";
inline constexpr const char* FcfProgressTitle = "Calculating Functional Capillary Flow";

class FcfRun : public MovieRun {
public:
    // `results` (may be null) receives one row per block.
    FcfRun(CDidoRedDoc& video, int blockLength, CResultDoc* results);
    // False (with error()) without frames or for a block length of 0.
    bool start() override;
    bool step() override;
    // Selects frame 0 and marks the video modified; false when cancelled.
    bool finish() override;
    // "processing images %i to %i" of the block in progress.
    std::string progressText() const override;

    const std::string& error() const { return error_; }
    // The documents made so far, one per finished block; the run gives them up.
    std::vector<std::unique_ptr<fcfdoc>> takeDocuments() { return std::move(documents_); }
    const std::vector<FcfResults>& rows() const { return rows_; }

private:
    const char* verb() const override { return FcfProgressTitle; }
    bool beginBlock();
    void endBlock();

    CDidoRedDoc& video_;
    int blockLength_;
    CResultDoc* results_;
    int first_ = 0, end_ = 0, blockStart_ = 0, blockEnd_ = 0, next_ = 0;
    bool started_ = false;
    int maxX_ = 0, maxY_ = 0, minX_ = 0, minY_ = 0;
    FcfAccumulator accumulator_;
    CZRimage frame_;
    GreyFrame grey_;
    std::vector<std::unique_ptr<fcfdoc>> documents_;
    std::vector<FcfResults> rows_;
    std::string error_;
};

// The question of "Calculate FCF" and its run; null when answered with Cancel
// or 0 (with a message), or without frames.
std::unique_ptr<FcfRun> askFcfRun(CDidoRedDoc& video, CResultDoc* results);
