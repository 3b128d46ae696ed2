#pragma once
// ZlineScanDoc ("Linescan"): the live line scan. A video view (playing or
// stepping through a range) or the live view sets up a scan on its line and
// then hands the document every frame; every samplePeriod-th frame becomes
// one row of the space-time image, and with cbvOn its velocity follows at once.
//
// Ownership: the document owns its traces and the charts it makes; it only
// remembers which view feeds it (never dereferenced).

#include "core/linescan/HoughVelocity.h"
#include "core/linescan/ScanLine.h"
#include "core/linescan/ZlineScanBaseDoc.h"

#include <memory>

namespace LineScanText {
inline constexpr const char* InUse = "This line scan is fed by another view.";
inline constexpr const char* EmptyLine = "The line has no length: draw a line along the capillary.";
inline constexpr const char* NoRate = "The frame rate is not known.";
inline constexpr const char* NoMemory = "There is not enough memory for this line scan.";
} // namespace LineScanText

class ZlineScanDoc : public ZlineScanBaseDoc {
public:
    ZlineScanDoc();

    // Sets up a scan fed by `owner`: refused (false, the reason in `error`)
    // while another owner feeds it, for an empty line or without a frame rate.
    // fieldRows: the frames are single video fields. The time per row is
    // samplePeriod frames at 1 / fps, halved when useInterlace takes each field
    // as a row of its own.
    bool setupScan(const void* owner, const ScanLine& line, double fps, bool fieldRows, std::string& error);
    void stopScan(const void* owner);

    // Recalculate and the Hough transform (LineScanCommands.h), then the chart's commands.
    bool OnCommand(int commandId) override;
    bool commandState(int commandId, bool& enabled, bool& checked) override;
    const void* source() const { return owner_; }
    const ScanLine& line() const { return line_; }

    // One frame from the owner; true when it became a row.
    bool addFrame(const void* owner, const CZRimage& frame);

    // Velocity of one ring row from the rows already in the traces.
    void rowVelocity(uint32_t row, bool smooth);
    void twoLineVelocity(uint32_t row);
    // The whole-trace recalculation; then the steps that follow it.
    void recalculate();
    // The steps after the rows: charts, Hough, velocity lines (after a run
    // that computed the rows as they came).
    void afterRows();

    // Rows in time order (ring indices of rows with data).
    std::vector<uint32_t> rowsInOrder() const;
    // Velocities per row in time order (units per second, -1 where rejected).
    std::vector<double> velocities() const;
    std::vector<double> correlations() const;

    // The Hough transform of the space-time image; its segments replace the manual lines.
    void runHough();
    // Velocity lines from runs of accepted correlation rows, added to the manual lines.
    void correlationLines();
    const HoughResult& hough() const { return hough_; }

    // The charts the recalculation made (null when switched off).
    std::unique_ptr<ZchartDoc> cbvVsCoefChart;
    std::unique_ptr<ZchartDoc> cbvVsCorrelChart;
    void makeCbvVsCoefChart();
    void makeCbvVsCorrelChart();

private:
    void differenceRow(uint32_t row);
    const void* owner_ = nullptr;
    ScanLine line_;
    ScanSampler sampler_;
    uint64_t frames_ = 0;
    std::vector<double> previous1_, previous2_; // profiles one and two rows back
    double lineMean1_[2] = {0, 0}, lineMean2_[2] = {0, 0};
    std::vector<double> average_; // the high-pass running average row
    HoughResult hough_;
};
