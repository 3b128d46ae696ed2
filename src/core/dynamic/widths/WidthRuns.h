#pragma once
// Capillary widths and velocities over the frames of a video, as step runs
// (one frame per step):
//
//   WidthsRun  "Capillary Width vs. time": the width of every dimension of the
//              current list in every frame, with the capillary width finder
//              ("capwidth" settings), into a chart of traces "1", "2", ...
//              (-1 where no capillary was found).
//   CbvRun     "Calculate CBV": a space-time image along every line of the
//              current list, one row per frame, each in its own line scan
//              titled "%s line%i", and the line-scan velocity of each.
//
// Dimensions lie in frame-0 coordinates; each frame is sampled where it lies,
// at its movement-correction offsets.

#include "core/dimensions/CapillaryWidth.h"
#include "core/movie/MovieRuns.h"

#include <memory>
#include <string>
#include <vector>

class CDidoRedDoc;
class ZchartDoc;
class ZlineScanDoc;

namespace WidthText {
inline constexpr const char* NoDimensions = "Draw a line across each capillary first.";
} // namespace WidthText

class WidthsRun : public MovieRun {
public:
    explicit WidthsRun(CDidoRedDoc& doc);
    bool start() override;
    bool step() override;
    bool finish() override;
    // The chart, titled video title + " Capillary Widths v time"; the caller takes it.
    std::unique_ptr<ZchartDoc> takeResult() { return std::move(chart_); }
    // Sample k of line i (k counted from the range's first frame), for tests and the CLI.
    double width(size_t line, uint32_t k) const;
    size_t lines() const { return lines_.size(); }
    int samples() const { return done_; }

private:
    const char* verb() const override { return "Measuring widths in"; }
    CDidoRedDoc& doc_;
    CapillaryWidthSettings settings_;
    std::vector<const CDim*> lines_;
    std::unique_ptr<ZchartDoc> chart_;
    int last_ = 0;
    bool started_ = false, more_ = false;
};

// One line's result of the CBV run.
struct CbvLine {
    std::unique_ptr<ZlineScanDoc> scan; // titled "%s line%i"
    double velocity = -1.0;             // median of the accepted rows, calibrated units per second
    int accepted = 0;                   // rows whose velocity was accepted
};

class CbvRun : public MovieRun {
public:
    explicit CbvRun(CDidoRedDoc& doc);
    ~CbvRun() override;
    bool start() override;
    bool step() override;
    bool finish() override;
    // After a successful finish: one entry per line of the list, in order.
    std::vector<CbvLine>& results() { return lines_; }

private:
    const char* verb() const override { return "Line scans:"; }
    CDidoRedDoc& doc_;
    std::vector<CbvLine> lines_;
    int first_ = 0, last_ = 0, next_ = 0;
    bool started_ = false;
};
