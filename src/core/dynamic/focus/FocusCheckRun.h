#pragma once
// "Focus check video": the three focus measures and the offsets of every
// frame from the range's first frame to the end of the movie, as a chart of
// five traces ("focus1", "focus2", "focus3", "x", "y") over "secs". One
// frame per step; the measuring rectangle is the document's ROI when it has one.

#include "core/acquisition/FocusMeasure.h"
#include "core/movie/MovieRuns.h"

#include <memory>

class CDidoRedDoc;
class ZchartDoc;

class FocusCheckRun : public MovieRun {
public:
    explicit FocusCheckRun(CDidoRedDoc& doc);
    bool start() override;
    bool step() override;
    bool finish() override;
    // The chart, titled video title + " Focus check"; the caller takes it.
    std::unique_ptr<ZchartDoc> takeResult() { return std::move(chart_); }

private:
    const char* verb() const override { return "Measuring focus of"; }
    CDidoRedDoc& doc_;
    FocusMeasure measure_;
    std::unique_ptr<ZchartDoc> chart_;
    bool started_ = false, more_ = false;
};

// A chart trace of `samples` zero doubles, `xStep` seconds apart (1 / fps;
// frames when the rate is unknown).
class ZRTrace;
std::unique_ptr<ZRTrace> frameTrace(const std::string& name, const std::string& yUnits, uint32_t samples,
                                    double fps);
// A new chart document with the video's quietness and `title`.
std::unique_ptr<ZchartDoc> newVideoChart(const CDidoRedDoc& doc, const std::string& title);
