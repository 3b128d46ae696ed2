#pragma once
// ZlineScanBaseDoc: the line-scan document on the chart document. It holds the
// space-time image and everything computed from it as traces (created on
// demand, found again by name when a file is read), the "correlation" and
// "linescan" settings and the user's lines on the image; stored as ".zrl".
//
// Ownership: the document owns its traces (in the chart's array) and lines;
// the trace pointers it hands out stay valid until the traces are remade.
// The traces are rings of pointsToSample rows; row x values above 0 mark rows
// that hold data. Velocities are kept in calibrated units per second (the
// line's units, "um" unless calibrated otherwise), -1 where rejected.

#include "core/charts/C2DTrace.h"
#include "core/charts/ZchartDoc.h"

#include <array>
#include <vector>

namespace LineScanTrace {
inline constexpr const char* Scan = "scan";
inline constexpr const char* Scan2D = "scan2D";
inline constexpr const char* Difference = "difference";
inline constexpr const char* Hough = "Hough";
inline constexpr const char* Correlogram = "correllogram";
inline constexpr const char* Correlation = "correlation";
inline constexpr const char* Cbv = "cbv";
inline constexpr const char* CbvUncut = "cbv-uncut";
inline constexpr const char* Line1 = "line1";
inline constexpr const char* Line2 = "line2";
} // namespace LineScanTrace

// A segment on the space-time image: x in seconds, y in calibrated units along the line.
struct ScanSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double midX() const { return 0.5 * (x1 + x2); }
    // Units per second; 0 for a segment without time extent.
    double velocity() const;
};

namespace CbvMethod {
inline constexpr int Correlation = 0;
inline constexpr int TwoLine = 2;
} // namespace CbvMethod

class ZlineScanBaseDoc : public ZchartDoc {
public:
    static constexpr uint32_t ScanVersion = 11;
    static constexpr uint32_t MaxManualLines = 999;
    static constexpr uint32_t MaxSegments = 1000;
    static constexpr int HoughColumns = 256;

    // --- settings ("correlation") ---
    double coefLimit = 0.2;
    int32_t gap = 1;
    int32_t noOfPoints = 10;
    int32_t filter = 4;
    int32_t hipass = 1;
    double smoothing = 0.05;
    int32_t twoD = 0;
    int32_t zeroPeak = 0;
    int32_t correlToVelo = 0;
    int32_t correlPeakWindow = 15;
    // --- settings ("linescan") ---
    int32_t cbvMethod = CbvMethod::Correlation;
    int32_t useInterlace = 0;
    int32_t doHough = 0;
    double houghDifThreshold = 0.7;
    int32_t houghPeakWindow = 0;
    double houghMin = 50.0;
    int32_t houghThreshold = 60;
    int32_t houghLowpass = 3;
    int32_t correlThreshold = 15;
    int32_t houghTol = 15;
    int32_t correlTol = 10;
    int32_t showCbvCorrel = 0;
    int32_t showCbvVCoef = 1;
    int32_t samplePeriod = 1;
    int32_t subtracting = 0;
    int32_t cbvOn = 1;
    // --- stored, no setting ---
    uint32_t linesPerSample = 1;
    double lineDistance = 1.0;
    std::vector<ScanSegment> manualLines;

    // --- what the last read found ---
    uint32_t scanVersionRead = ScanVersion;

    const char* settingsSection() const override { return "linescan"; }
    std::string defaultExtension() const override { return ".zrl"; }
    std::string saveFilter() const override { return "Linescans (*.zrl)|*.zrl||"; }
    void loadScanSettings();
    void saveScanSettings() const;
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    void Serialize(Archive& ar) override;
    void DeleteContents() override;

    // --- traces (null when absent) ---
    C2DTrace* scanTrace() const;
    C2DTrace* twoDTrace(const char* name) const;
    ZRTrace* oneDTrace(const char* name) const;
    // Makes every trace of a scan of `points` points per row (rings of
    // pointsToSample rows) and clears them; false when memory runs out.
    bool makeTraces(int points, double secondsPerRow, double unitsPerPoint, const std::string& units);
    // The ring length, the rows written so far and where the next row goes.
    uint32_t rows() const;
    uint32_t ringPosition() const { return ringPos_; }
    // The row of the ring k places before `row` (wrapping).
    uint32_t rowBefore(uint32_t row, uint32_t k) const;
    bool rowHasData(uint32_t row) const;
    // Rows written before `row` that are still in the ring.
    uint32_t rowsBefore(uint32_t row) const;
    double timePerRow() const { return timePerRow_; }
    double unitsPerPoint() const { return unitsPerPoint_; }
    int points() const;
    // Points of the rows that are correlated: the scan rows, or the full
    // "scan2D" rows with twoD.
    uint32_t correlatedWidth() const;
    // The correlogram trace, remade when it does not fit the correlated rows.
    C2DTrace* correlogramTrace();

    // --- the user's lines on the space-time image ---
    // Adds a segment, keeping the lines sorted by the x of their midpoints; the
    // new segment is the grabbed one (Delete takes it away again); false past 999.
    bool addManualLine(const ScanSegment& segment);
    // The segment with the end nearest to (x, y) inside the box of half-size
    // (bx, by), its ends swapped so that the grabbed end is the second; -1 for none.
    int grabManualLine(double x, double y, double bx, double by);
    int grabbedLine() const { return grabbed_; }
    void releaseGrabbedLine() { grabbed_ = -1; }
    // Moves the grabbed end to (x, y); the lines stay sorted and the segment grabbed.
    bool moveGrabbedEnd(double x, double y);
    // Delete: removes the grabbed segment.
    bool deleteGrabbedLine();

protected:
    // Row bookkeeping shared with the live document.
    void advanceRing();
    void resetRing();
    // After a read: the ring state and the units from the traces.
    void adoptTraces();
    uint32_t ringPos_ = 0;
    double timePerRow_ = 0.04;
    double unitsPerPoint_ = 1.0;
    int grabbed_ = -1;

private:
    void readScanPart(Archive& ar);
    void checkTraces();
};
