#pragma once
// The video document's other flow commands, each a step run of one frame per
// step that makes a new document or a new movie:
//   "&rms of whole sequence"       per-pixel spread over the range, frames where they lie
//   "&Speed by rms"                spread of the differences over the spread of the intensity
//   "&Calculate Flux conc & speed" mean frequency of each pixel's power spectrum
//   "&FFT per pixel sequence"      the first n frames replaced by per-pixel power spectra
// and the functional capillary density of a drawn line.

#include "core/dynamic/VideoRuns.h"
#include "core/dynamic/flow/FcfAccumulator.h"
#include "core/dynamic/flow/RadixFft.h"
#include "core/dynamic/flow/fcfdoc.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDidoRedDoc;

// Bytes the system could give this process now.
uint64_t availableMemory();

// Settings of "&Speed by rms": section "fcf", keys "threshold" and "gain".
struct RmsSpeedSettings {
    double threshold = 2.0;
    double gain = 5.0;
    static RmsSpeedSettings load();
    void store() const;
};

// Settings of "&Calculate Flux conc & speed", section "FCF". The threshold is
// kept under "fftthreshold": section names match without regard to case, and
// "threshold" there is the FCF mask threshold.
struct FftSpeedSettings {
    int nfftpts = 16;
    double threshold = 0.1;
    int lfCutoff = 1;
    int hfCutoff = 16;
    static FftSpeedSettings load();
    void store() const;
};

// Accumulates the range frame by frame and makes one image document at the end.
class FlowImageRun : public MovieRun {
public:
    enum class Kind {
        RmsOfSequence, // ZBasicDoc titled title + " rms %i to %i"
        SpeedByRms,    // fcfdoc titled title + "SpeedBy-rms%ito%i"
        FftSpeed,      // fcfdoc titled "FCF of " + title
    };
    FlowImageRun(CDidoRedDoc& video, Kind kind, RmsSpeedSettings rms = {}, FftSpeedSettings fft = {});
    bool start() override;
    bool step() override;
    bool finish() override;
    const std::string& error() const { return error_; }
    // The document made by finish() (null before, on failure or cancel).
    std::unique_ptr<ZBasicDoc> takeDocument() { return std::move(result_); }

private:
    const char* verb() const override { return "Processing"; }
    std::unique_ptr<ZBasicDoc> makeRms();
    std::unique_ptr<ZBasicDoc> makeSpeed();
    std::unique_ptr<ZBasicDoc> makeFftSpeed();

    CDidoRedDoc& video_;
    Kind kind_;
    RmsSpeedSettings rms_;
    FftSpeedSettings fft_;
    int first_ = 0, last_ = 0, next_ = 0, minX_ = 0, minY_ = 0;
    bool started_ = false;
    int width_ = 0, height_ = 0; // frame size, or the canvas for frames at their offsets
    CZRimage frame_;
    GreyFrame grey_;
    FcfAccumulator accumulator_;
    std::vector<int64_t> sum_, sumSquares_;
    std::vector<uint8_t> stack_;    // FftSpeed: 2n canvases
    std::vector<uint16_t> covered_; // FftSpeed: frames covering each canvas pixel
    std::unique_ptr<ZBasicDoc> result_;
    std::string error_;
};

// "&FFT per pixel sequence": 2n grey frames from the current one are read,
// the first n replaced by P[k] per pixel (truncated to 255), and all 2n
// written as the new movie through processing.
class FftPerPixelRun : public VideoRun {
public:
    FftPerPixelRun(CDidoRedDoc& video, int n);
    bool start() override;
    bool step() override;
    bool finish() override;
    const std::string& error() const { return error_; }

private:
    const char* verb() const override { return reading_ ? "Reading" : "Writing"; }
    void transformAll();

    int n_;
    bool reading_ = true;
    int index_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> frames_; // 2n frames, w x h each
    std::string error_;
};

inline constexpr const char* FftPointsQuestion = "number of FFT points (must be a power of 4)";

// The question of "&FFT per pixel sequence" and its run; null (with a message)
// for a size that is not a power of 4 up to 4096, too few frames after the
// current one, colour frames, or frames that do not fit in memory.
std::unique_ptr<FftPerPixelRun> askFftPerPixelRun(CDidoRedDoc& video);
// The checks alone, for a given n; empty when the run may go.
std::string fftPerPixelRefusal(CDidoRedDoc& video, int n);

// Functional capillary density of a perfused length drawn over the image:
// length x 1000 / area, area = ROI (or the whole image) in calibrated units.
double functionalCapillaryDensity(const ZBasicDoc& doc, double calibratedLength);
// "functional capillary density = %.1f "
std::string functionalCapillaryDensityText(double density);
// The density for the dimension drawn last on the FCD list, in calibrated
// units; nullopt when that list is empty.
std::optional<double> densityOfLastFcdLine(const ZBasicDoc& doc);
// The line tool type of "FCD by line drawing": section "auto", key "FCDtype" (11).
int fcdToolType();
