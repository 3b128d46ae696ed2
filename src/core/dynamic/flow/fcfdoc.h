#pragma once
// fcfdoc: the flow maps of one block of a video, as an image document. The
// flux map (spread of the frame-to-frame differences), the conc map (spread of
// the intensity) and the rms map (root mean of the 3 x 3 minimum of the
// squared differences) give the FCF map: flux / conc where the mask map
// reaches the threshold, else 0. The image shows one map times the gain.
//
// ".zrfcf" holds the image-document record, then int32 version (1001), double
// threshold, double gain, int32 width and height; the maps live beside it in
// ".zrrawfcf" (little-endian doubles, row-major: flux, conc, then rms).
// Version 1000 files have no rms map; their conc map is the mask.
//
// Ownership: the document owns its maps and its image.

#include "core/analysis/document/ZBasicDoc.h"
#include "core/dynamic/flow/FcfAccumulator.h"

#include <optional>
#include <string>
#include <vector>

class CResultDoc;

inline constexpr const char* FcfResultsTitle = "FCF-Results";

enum class FcfDisplay { Fcf, Flux, Mask, Conc };
// Which map the threshold applies to: the mask map (rms, or conc for an old
// file) or always the conc map.
enum class FcfMaskChoice { Mask, Conc };

// The twelve fields of a results row, in their order.
struct FcfResults {
    std::string filename, units;
    double width = 0, height = 0, area = 0;
    double fcf = 0, fcdPercent = 0, flux = 0, conc = 0, threshold = 0, rmsAverage = 0, rmsArea = 0;
};

class fcfdoc : public ZBasicDoc {
public:
    static constexpr int32_t FileVersion = 1001;
    static constexpr int32_t OldFileVersion = 1000;
    static constexpr double DefaultThreshold = 2.0;
    static constexpr double DefaultGain = 5.0;
    // Maps larger than this many pixels are refused when read.
    static constexpr int64_t MaxPixels = int64_t(1) << 28;

    FcfMaps maps;
    std::vector<double> fcfMap;
    double threshold = DefaultThreshold;
    double gain = DefaultGain;
    uint8_t oldFile = 0;
    uint8_t autoThreshold = 0;
    FcfDisplay display = FcfDisplay::Fcf;
    FcfMaskChoice maskChoice = FcfMaskChoice::Mask;
    int32_t versionRead = FileVersion;

    fcfdoc();
    std::string defaultExtension() const override { return ".zrfcf"; }
    bool OnNewDocument() override;
    void Serialize(Archive& ar) override;
    // The record, then the raw maps beside it (zero maps when that file is
    // missing); a raw file too short for the maps fails the open.
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void DeleteContents() override;

    // "threshold" and "gain" of section "fcf".
    void loadFcfSettings();
    void storeFcfSettings() const;
    // Calibration, units and display settings of the document the maps come from.
    void initFrom(const ZBasicDoc& source);
    // New maps; the image becomes a canvas of their size at (originX, originY).
    bool setMaps(FcfMaps newMaps, int originX, int originY);

    // The map the threshold applies to.
    const std::vector<double>& maskMap() const;
    const std::vector<double>& shownMap() const;
    // Auto threshold (when on), the FCF map, the image; updates the views.
    void recalculate();
    // "&Recalculate" with the dialog's values; stores threshold and gain.
    void recalculate(double newThreshold, double newGain, bool automatic, FcfMaskChoice mask);
    void setDisplay(FcfDisplay mode);
    void setMaskChoice(FcfMaskChoice mask);
    // The threshold the mask map's histogram gives: (2 peak - lower) / gain.
    double autoThresholdValue();

    // Over the ROI, or the whole map without one.
    FcfResults results() const;
    static void prepareResults(CResultDoc& table);
    // Appends the results row; false without maps.
    bool appendResults(CResultDoc& table) const;

    // The ".zrrawfcf" path beside a ".zrfcf" path.
    static std::string rawPath(const std::string& path);

private:
    // The map times the gain, truncated to 0..255, into the image.
    void render(const std::vector<double>& map);
    bool readRaw(const std::string& path);
    bool writeRaw(const std::string& path) const;
    int32_t storedWidth_ = 0, storedHeight_ = 0;
};

// The peak and lower levels of a byte histogram, as the automatic threshold
// takes them: the histogram is smoothed by a centred mean over five levels;
// the peak is the middle of the first run of levels 0..254 with the highest
// smoothed count; the lower level is the first level below the peak whose smoothed count falls
// under 1/200 of the peak's (-1 when none does before level 0).
struct HistogramPeak {
    int peak = 0;
    int lower = -1;
};
HistogramPeak histogramPeak(const std::vector<long>& histogram);
