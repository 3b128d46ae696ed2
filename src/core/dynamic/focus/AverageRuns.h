#pragma once
// Averaged still images from a video, as step runs (one frame per step):
//
//   AverageRun          "Average whole sequence": every frame of the range at
//                       its offsets, result titled video title + " Av%i-%i".
//   InFocusAverageRun   "Average all in focus": the focus of every frame is
//                       measured once, then in each cell of the offsets the
//                       sharpest frame is added; titled " inFocusAv%i-%i".
//
// Both accumulate integers (CanvasAccumulator) over the canvas of the range's
// offsets, select the frame that was current before when they end, and hand
// over the result as a new image document.

#include "core/acquisition/FocusMeasure.h"
#include "core/dynamic/focus/CanvasAccumulator.h"
#include "core/movie/MovieRuns.h"

#include <memory>
#include <string>
#include <vector>

class CDidoRedDoc;
class ZBasicDoc;

namespace AverageText {
inline constexpr const char* DivsPrompt =
    "Number of areas per image area in which to find best focus. Minimum is 2.";
inline constexpr const char* NoMemory = "There is not enough memory for the average.";
} // namespace AverageText

class AveragingRun : public MovieRun {
public:
    explicit AveragingRun(CDidoRedDoc& doc) : doc_(doc) {}
    // The averaged image after a successful finish (null before, or when the
    // run was cancelled or failed); the caller takes it.
    std::unique_ptr<ZBasicDoc> takeResult() { return std::move(result_); }
    const std::string& title() const { return title_; }
    bool finish() override;

protected:
    // Range, title and canvas; false when there is nothing to average.
    bool prepare(const char* titleFormat);
    void addFrame(int i);

    CDidoRedDoc& doc_;
    int first_ = 0, last_ = 0, previous_ = 0;
    std::string title_;
    CanvasAccumulator canvas_;
    std::unique_ptr<ZBasicDoc> result_;
    bool started_ = false;
};

class AverageRun : public AveragingRun {
public:
    using AveragingRun::AveragingRun;
    bool start() override;
    bool step() override;

private:
    const char* verb() const override { return "Averaging"; }
    int next_ = 0;
};

// One frame's entry in the table the in-focus average builds.
struct FrameFocus {
    int frame = 0;
    double focus = 0;
    int x = 0, y = 0; // offsets, y in frame lines
};

// The frames the in-focus average adds, in table order. Cells are
// frameWidth / divs by frameHeight / divs pixels (divs 2: half-frame cells),
// laid from the smallest offsets over every offset of the table; a frame
// belongs to the cell its offset lies in (left and top edges inside), and in
// each cell the sharpest frame is taken (the first on a tie). When all
// offsets fall in one cell, one frame would be a poor average: the divs x divs
// sharpest frames of the whole table are taken instead.
std::vector<int> chooseInFocusFrames(const std::vector<FrameFocus>& table, int frameWidth, int frameHeight,
                                     int divs);

class InFocusAverageRun : public AveragingRun {
public:
    // `divs` below 2 counts as 2.
    InFocusAverageRun(CDidoRedDoc& doc, int divs);
    bool start() override;
    bool step() override;
    const std::vector<FrameFocus>& table() const { return table_; }
    const std::vector<int>& chosen() const { return chosen_; }

private:
    const char* verb() const override { return measuring_ ? "Measuring focus of" : "Averaging"; }
    int divs_;
    FocusMeasure measure_;
    std::vector<FrameFocus> table_;
    std::vector<int> chosen_;
    bool measuring_ = true;
    size_t next_ = 0;
};
