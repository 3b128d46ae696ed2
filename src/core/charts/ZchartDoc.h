#pragma once
// ZchartDoc: a set of traces with markers, shown in a chart view with a scaled
// x and y axis. The base of the chart review, grey-level profile, XY chart and
// line-scan documents; its file (".zr1") is also the first part of a line scan.
//
// Ownership: the document owns its traces and markers. The active trace, the
// selected x range and the chart-wide display switches are shared with the
// views but not stored.
//
// Every command is an operation with parameters; the On... operations ask
// through prompts() first (confirmations, numbers, files), so everything runs
// without a window.

#include "core/charts/CMarker.h"
#include "core/charts/CTraceArray.h"
#include "core/charts/DataExchange.h"
#include "core/db/CdbDocument.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

class CResultDoc;
class ZBasicDoc;

// The fields of the "Trace Properties" window.
struct TraceProperties {
    std::string name, yUnits, xUnits;
    double xStep = 1.0;      // "X units per data point"
    double yFactor = 1.0;    // "Y scaling factor"
    double yZero = 0.0;      // "Y zero adjust"
    double start = 0.0;      // "start position": startMs / 1000
    double dispYScale = 1.0; // "Y units/pixel"
    double dispXScale = 1.0; // x units per pixel
    int32_t dispYOffset = 0; // pixels
    uint32_t colour = 0;
    int32_t yGroup = 0;
    bool showPoints = false; // "points"
    int32_t pointSize = 5;   // "size"

    static TraceProperties of(const ZRTrace& trace);
    // Empty when the values can be applied, else the reason.
    std::string check() const;
    void applyTo(ZRTrace& trace) const;
};
// "%li samples"
std::string samplesText(const ZRTrace& trace);

// Texts shown by the chart commands ("%1" is the trace name).
namespace ChartText {
inline constexpr const char* ClearAll = "Do you really want to clear all traces to zero?";
inline constexpr const char* DeleteSelected = "Do you really want to delete selected data in %1 trace?";
inline constexpr const char* DeleteTrace = "Do you really want to delete the %1 trace?";
inline constexpr const char* CutSelected =
    "Do you really want to cut selected data from %1 trace to the clipboard?";
inline constexpr const char* CutTrace = "Do you really want to cut the %1 trace to the clipboard?";
inline constexpr const char* GoldenResult = "x=%i val=%f n=%i";
inline constexpr const char* ActionTitle = "Perform Action On...";
inline constexpr const char* ExportFilter =
    "Binary Files (*.bin)|*.bin|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
inline constexpr const char* NoTrace = "There is no trace to work on.";
inline constexpr const char* NeedsOneDimension = "This works on one-dimensional traces only.";
inline constexpr const char* NeedsTwoDimensions = "Only a two-dimensional trace makes an image.";
// The text with "%1" replaced by the trace name.
std::string withTraceName(const char* text, const std::string& name);
} // namespace ChartText

class ZchartDoc : public CdbDocument {
public:
    static constexpr uint32_t Magic = 0x5A5A;
    static constexpr uint16_t FileVersion = 32;
    static constexpr uint32_t MarkerPartVersion = 2;

    // Update hints for the views.
    static constexpr long HintTraces = 1;  // traces added, removed or their samples changed
    static constexpr long HintDisplay = 2; // display settings of a trace or the chart
    static constexpr long HintMarkers = 3;

    ZchartDoc();
    ~ZchartDoc() override;

    // --- stored ---
    CTraceArray traces;
    CMarkerList markers;
    double chartValue = 0.0;

    // --- settings ("chartdoc") ---
    int32_t tcRadio = 0;          // "lastTCradio"
    double tc = 1.0;              // "lastTC"
    double tcSecond = 3.0;        // "tc"
    int32_t circular = 0;         // "circular": new traces are ring buffers
    int32_t pointsToSample = 500; // "NoPtsToSample"

    // --- what the last read found ---
    bool hadMagic = true;
    uint16_t fileVersionRead = FileVersion;
    bool oldTraceList = false; // the traces came as one collection object

    // --- shared with the views, not stored ---
    int activeTrace = 0;
    std::optional<std::pair<double, double>> selection; // an x range
    bool inverseColours = false;
    bool linkedYAxis = false;

    // --- framework operations ---
    void Serialize(Archive& ar) override;
    // The chart part of the file, also the start of a line scan.
    void serializeChart(Archive& ar);
    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    std::string defaultExtension() const override { return ".zr1"; }
    std::string saveDialogTitle() const override { return "Save chart"; }
    std::string saveFilter() const override;

    // The chart's document commands (ChartCommands.h and the main toolbar's
    // trace buttons); what it does not know goes to the base.
    bool OnCommand(int commandId) override;
    bool commandState(int commandId, bool& enabled, bool& checked) override;

    // The settings section of this document type.
    virtual const char* settingsSection() const { return "chartdoc"; }
    void loadSettings();
    void saveSettings() const;
    DataExchangeSettings& exchangeSettings();

    // --- traces ---
    size_t traceCount() const { return traces.size(); }
    ZRTrace* trace(size_t i) const { return traces.at(i); }
    // The active trace, or null when there is none.
    ZRTrace* active() const;
    size_t addTrace(std::unique_ptr<ZRTrace> trace);
    bool removeTrace(size_t i);
    // The samples of the trace inside the selection; every sample without one.
    SampleRange selectedRange(const ZRTrace& trace) const;

    // --- trace commands without questions ---
    void clearTraces();
    bool zeroSelection();
    bool deleteActiveTrace();
    // The text the clipboard receives for Cut: the selected samples (or the
    // whole active trace) in the text form of the data exchange format.
    std::string clipboardText();
    // Adds "dy/dx of" the active trace; false with a message when it cannot be made.
    bool differentiateActive(std::string& error);
    bool smoothActive(int window, std::string& error);
    bool lowPassActive(double cutoff, std::string& error);
    bool spectrumOfActive(std::string& error);
    std::string averageOfSelectionText();
    std::string goldenSearchText();

    // Applies the "Trace Properties" of trace i; false with the reason when a
    // value cannot be used (a zero scale or interval, a start beyond the range).
    bool setTraceProperties(size_t i, const TraceProperties& properties, std::string& error);

    // --- display ---
    bool toggleHidden();
    bool setActiveColour(uint32_t colour);
    void toggleInverseColours();
    bool minimumToBackground();
    bool brighter();
    bool dim();
    // Multiplies the y units per pixel of the active trace (and of all traces while linked).
    bool changeFullScale(double factor);
    void toggleLinkYAxis();

    // --- markers ---
    size_t insertMarker(double x, const std::string& text = {}, const std::string& label = {});
    bool editMarker(size_t i, const CMarker& values);

    // --- export and import ---
    enum class Scope { ActiveTrace, AllTraces };
    std::vector<ExportSource> exportSources(Scope scope, bool selectedOnly) const;
    bool exportTraces(const std::string& path, Scope scope, bool selectedOnly,
                      const DataExchangeFormat& format, std::string& error) const;
    // Adds the imported traces; false with the reason.
    bool importTraces(ImportOutcome outcome, std::string& error);

    // --- commands that ask ---
    bool OnClearTraces();
    bool OnDelete();
    // Returns the clipboard text, nullopt when nothing was cut.
    std::optional<std::string> OnCut();
    bool OnDifferentiate();
    bool OnGoldenSearch();
    bool OnSmoothing();
    bool OnFirFilter();
    bool OnAverageOfSelection();
    bool OnPsdProfile();
    bool OnChartResults(CResultDoc& table);
    std::unique_ptr<ZBasicDoc> OnCreateImage();
    bool OnExport();
    bool OnImport();

    // Remembered between commands of one session.
    BinaryImport binaryImport;
    TextImport textImport;
    int smoothingWindow = 5;
    double lowPassCutoff = 0.0;

protected:
    void readTraces(Archive& ar);
    // Tells the user; false.
    bool fail(const std::string& text);

private:
    std::optional<DataExchangeSettings> exchange_;
};
