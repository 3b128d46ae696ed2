/*
 * Holds three per-pixel maps of flow analysis (flux, conc and, in newer files, rms) and derives an
 * FCF map of flux over conc for pixels whose mask value reaches the threshold. One chosen map is
 * rendered into the document's byte image, scaled by the gain; the automatic threshold comes from
 * a histogram of the rendered mask inside the ROI. results() averages the maps over the ROI for a
 * result table row. A record keeps threshold, gain and map size, while the maps themselves are
 * stored as doubles in a side file; opening reads the record first, then allocates zero maps,
 * reads the side file and recalculates.
 */
#include "core/dynamic/flow/fcfdoc.h"

#include "core/db/CResultDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

namespace {
constexpr const char* Section = "fcf";

struct MapRegion {
    int left = 0, top = 0, right = 0, bottom = 0;
    long pixels() const { return long(right - left) * long(bottom - top); }
};

// The ROI clipped to the maps, or the whole maps when there is none (or it lies outside).
MapRegion regionOf(const fcfdoc& doc) {
    // An ROI of (-5, -5, 10, 10) clips to (0, 0, 10, 10); one lying wholly outside the maps falls
    // back to the whole.
    const MapRegion whole{0, 0, doc.maps.width, doc.maps.height};
    if (!doc.hasRoi()) return whole;
    const ArchiveRect& r = doc.roi;
    MapRegion clipped{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, whole.right),
                      std::min(r.bottom, whole.bottom)};
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return whole;
    return clipped;
}

// The value is scaled by the gain and truncated: 0.3 with gain 100 shows as 30.
uint8_t displayByte(double value, double gain) {
    const double v = value * gain;
    if (!(v > 0)) return 0; // also NaN
    return v >= 255 ? 255 : uint8_t(v);
}
} // namespace

HistogramPeak histogramPeak(const std::vector<long>& histogram) {
    const int levels = int(histogram.size());
    std::vector<double> smooth(size_t(levels), 0);
    // A centred mean over five levels keeps the peak where it is.
    for (int i = 0; i < levels; ++i) {
        double sum = 0;
        int n = 0;
        // Near the ends fewer levels are averaged: level 0 uses levels 0 to 2, a mean over three.
        for (int j = std::max(0, i - 2); j <= std::min(levels - 1, i + 2); ++j, ++n)
            sum += double(histogram[size_t(j)]);
        smooth[size_t(i)] = n ? sum / n : 0;
    }
    HistogramPeak result;
    // The search starts at level 0 and a later level wins only when strictly higher, so among
    // equal heights the first is found.
    const int top = std::min(levels, 255); // level 255 holds everything clipped
    int first = 0;
    for (int i = 1; i < top; ++i)
        if (smooth[size_t(i)] > smooth[size_t(first)]) first = i;
    // The middle of the plateau the smoothing makes of a peak.
    int last = first;
    while (last + 1 < top && smooth[size_t(last + 1)] == smooth[size_t(first)]) ++last;
    // A plateau over levels 40 to 44 puts the peak at 42.
    result.peak = (first + last) / 2;
    const double floor = smooth[size_t(result.peak)] / 200.0;
    // lower is the first level below the peak whose smoothed count drops under 1/200 of the
    // peak's; when none does, it keeps its default.
    for (int i = result.peak - 1; i >= 0; --i)
        if (smooth[size_t(i)] < floor) {
            result.lower = i;
            break;
        }
    return result;
}

fcfdoc::fcfdoc() {
    saveWholeImage = 1; // the maps cover the canvas; the picture shows all of it
}

bool fcfdoc::OnNewDocument() {
    if (!ZBasicDoc::OnNewDocument()) return false;
    saveWholeImage = 1;
    loadFcfSettings();
    return true;
}

// Clearing the stored size as well leaves no maps behind after a failed open.
void fcfdoc::DeleteContents() {
    ZBasicDoc::DeleteContents();
    maps = FcfMaps();
    fcfMap.clear();
    oldFile = 0;
    storedWidth_ = storedHeight_ = 0;
}

void fcfdoc::loadFcfSettings() {
    threshold = settings().getDouble(Section, "threshold", DefaultThreshold);
    gain = settings().getDouble(Section, "gain", DefaultGain);
}

void fcfdoc::storeFcfSettings() const {
    settings().setDouble(Section, "threshold", threshold);
    settings().setDouble(Section, "gain", gain);
}

void fcfdoc::initFrom(const ZBasicDoc& source) {
    xScale = source.xScale;
    yScale = source.yScale;
    calibrated = source.calibrated;
    userUnits = source.userUnits;
    magName = source.magName;
    magDate = source.magDate;
    palette = source.palette;
    zeroAsBlack = source.zeroAsBlack;
    subjectId = source.subjectId;
    examId = source.examId;
    linked = source.linked;
}

bool fcfdoc::setMaps(FcfMaps newMaps, int originX, int originY) {
    maps = std::move(newMaps);
    auto canvas = std::make_unique<CZRimage>();
    if (maps.width <= 0 || maps.height <= 0 || !canvas->resizedata(maps.width, maps.height, 1)) {
        maps = FcfMaps();
        image.reset();
        return false;
    }
    canvas->xOrigin = originX;
    canvas->yOrigin = originY;
    image = std::move(canvas);
    imageChanged = 1;
    return true;
}

const std::vector<double>& fcfdoc::maskMap() const {
    // The rms map is used only when chosen and present with the same size as conc; old files and
    // maps without rms always mask by conc.
    if (maskChoice == FcfMaskChoice::Conc || oldFile || maps.rms.size() != maps.conc.size()) return maps.conc;
    return maps.rms;
}

const std::vector<double>& fcfdoc::shownMap() const {
    switch (display) {
    case FcfDisplay::Flux:
        return maps.flux;
    case FcfDisplay::Mask:
        return maskMap();
    case FcfDisplay::Conc:
        return maps.conc;
    // The FCF display falls through to the derived map.
    case FcfDisplay::Fcf:
        break;
    }
    return fcfMap;
}

void fcfdoc::render(const std::vector<double>& map) {
    // A map of the wrong size, such as the FCF map before the first recalculate, leaves the image
    // as it was.
    if (!image || !image->data || map.size() != size_t(maps.width) * size_t(maps.height)) return;
    for (int y = 0; y < maps.height; ++y) {
        uint8_t* out = image->row(y);
        const double* in = map.data() + size_t(y) * size_t(maps.width);
        for (int x = 0; x < maps.width; ++x) out[x] = displayByte(in[x], gain);
    }
    imageChanged = 1;
}

double fcfdoc::autoThresholdValue() {
    // The image is rendered from the mask so that its bytes, value × gain, feed the histogram;
    // recalculate renders the shown map again afterwards.
    render(maskMap());
    std::vector<long> histogram(256, 0);
    const MapRegion r = regionOf(*this);
    if (image && image->data)
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = image->row(y);
            for (int x = r.left; x < r.right; ++x) ++histogram[row[x]];
        }
    const HistogramPeak p = histogramPeak(histogram);
    // The threshold is taken back to map units by dividing by the gain: peak 40, lower 10 and gain
    // 5 give (80 - 10) / 5 = 14. A gain of 0 or less keeps the current threshold.
    return gain > 0 ? (2.0 * p.peak - p.lower) / gain : threshold;
}

void fcfdoc::recalculate() {
    const size_t n = size_t(maps.width) * size_t(maps.height);
    if (autoThreshold && n > 0) threshold = autoThresholdValue();
    fcfMap.assign(n, 0);
    const std::vector<double>& mask = maskMap();
    // With any map of the wrong size, the FCF map stays all zero.
    if (mask.size() == n && maps.flux.size() == n && maps.conc.size() == n)
        for (size_t i = 0; i < n; ++i) {
            // A pixel without intensity spread carries no flow figure.
            if (mask[i] < threshold || !(maps.conc[i] > 0)) continue;
            fcfMap[i] = maps.flux[i] / maps.conc[i];
        }
    render(shownMap());
    UpdateAllViews(nullptr);
}

void fcfdoc::recalculate(double newThreshold, double newGain, bool automatic, FcfMaskChoice mask) {
    threshold = newThreshold;
    gain = newGain;
    autoThreshold = automatic ? 1 : 0;
    maskChoice = mask;
    recalculate();
    // Only this entry stores the settings; setMaskChoice recalculates without storing them.
    storeFcfSettings();
    SetModifiedFlag();
}

void fcfdoc::setDisplay(FcfDisplay mode) {
    display = mode;
    render(shownMap());
    UpdateAllViews(nullptr);
}

void fcfdoc::setMaskChoice(FcfMaskChoice mask) {
    maskChoice = mask;
    recalculate();
    SetModifiedFlag();
}

FcfResults fcfdoc::results() const {
    FcfResults r;
    r.filename =
        GetPathName().empty() ? GetTitle() : std::filesystem::path(GetPathName()).filename().string();
    r.units = GetUnitName();
    r.threshold = threshold;
    const size_t n = size_t(maps.width) * size_t(maps.height);
    // Without complete maps, the row carries only the name, units and threshold.
    if (n == 0 || fcfMap.size() != n || maps.flux.size() != n || maps.conc.size() != n) return r;
    const MapRegion region = regionOf(*this);
    const bool scaled = calibrated != 0;
    r.width = (region.right - region.left) * (scaled ? xScale : 1.0);
    r.height = (region.bottom - region.top) * (scaled ? yScale : 1.0);
    r.area = r.width * r.height;
    const bool haveRms = maps.rms.size() == n;
    double fcf = 0, flux = 0, conc = 0, rms = 0;
    long perfused = 0, rmsOver = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const size_t i = size_t(y) * size_t(maps.width) + size_t(x);
            fcf += fcfMap[i];
            flux += maps.flux[i];
            conc += maps.conc[i];
            if (fcfMap[i] > 0) ++perfused;
            if (haveRms) {
                rms += maps.rms[i];
                if (maps.rms[i] > threshold) ++rmsOver;
            }
        }
    // Every sum is divided by all pixels of the region, so unperfused pixels count as zero in the
    // averages; fcdPercent is the share of pixels with a positive FCF, and rmsArea the share whose
    // rms exceeds the threshold.
    const double pixels = double(region.pixels());
    r.fcf = fcf / pixels;
    r.fcdPercent = 100.0 * double(perfused) / pixels;
    r.flux = flux / pixels;
    r.conc = conc / pixels;
    r.rmsAverage = rms / pixels;
    r.rmsArea = 100.0 * double(rmsOver) / pixels;
    return r;
}

void fcfdoc::prepareResults(CResultDoc& table) {
    // A table that already has columns keeps them, so rows from several documents share one
    // layout.
    if (table.columnCount > 0) return;
    table.SetTitle(FcfResultsTitle);
    static const ColumnDefinition columns[] = {
        {0, 0, "filename", 24, 24, 0}, {1, 0, "units", 6, 6, 0},    {2, 0, "width", 9, 9, 1},
        {3, 0, "height", 9, 9, 1},     {4, 0, "area", 12, 12, 1},   {5, 0, "FCF", 8, 8, 3},
        {6, 0, "FCD (%)", 8, 8, 2},    {7, 0, "flux", 8, 8, 3},     {8, 0, "conc", 8, 8, 3},
        {9, 0, "threshold", 9, 9, 3},  {10, 0, "rms av.", 8, 8, 3}, {11, 0, "rms area", 8, 8, 2},
    };
    table.setColumns(int(std::size(columns)), columns);
}

bool fcfdoc::appendResults(CResultDoc& table) const {
    if (maps.width <= 0 || maps.height <= 0) return false;
    const FcfResults r = results();
    prepareResults(table);
    // The numbers follow the column order from width to rms area.
    table.addRow({r.filename,
                  r.units,
                  {r.width, r.height, r.area, r.fcf, r.fcdPercent, r.flux, r.conc, r.threshold, r.rmsAverage,
                   r.rmsArea}});
    table.UpdateAllViews(nullptr, CResultDoc::HintRowAppended);
    return true;
}

// ---- files -----------------------------------------------------------------

std::string fcfdoc::rawPath(const std::string& path) {
    // Only the extension changes: "x.dat" becomes "x.zrrawfcf" beside it.
    return std::filesystem::path(path).replace_extension(".zrrawfcf").string();
}

void fcfdoc::Serialize(Archive& ar) {
    ZBasicDoc::Serialize(ar);
    if (ar.isStoring()) {
        // A map set without rms stays an old file: a zero rms map would become its mask.
        ar << (oldFile ? OldFileVersion : FileVersion) << threshold << gain << int32_t(maps.width)
           << int32_t(maps.height);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 1000 || version > 1999)
        throw ArchiveError(ArchiveError::Cause::BadData,
                           "unknown FCF record version " + std::to_string(version));
    // The size is checked before any map is allocated: a negative size or one over MaxPixels
    // rejects the record.
    ar >> threshold >> gain >> storedWidth_ >> storedHeight_;
    if (storedWidth_ < 0 || storedHeight_ < 0 || int64_t(storedWidth_) * storedHeight_ > MaxPixels)
        throw ArchiveError(ArchiveError::Cause::BadData, "FCF map size out of range");
    versionRead = version;
    // Version 1000 has no rms map, in the side file or in the mask choice.
    oldFile = version == 1000 ? 1 : 0;
}

bool fcfdoc::OnOpenDocument(const std::string& path) {
    logPrintf("opendoc:%s\n", path.c_str());
    loadSettings();
    saveWholeImage = 1;
    // The picture beside the record is only for other programs: the maps make the image.
    if (!CdbDocument::OnOpenDocument(path)) return false;
    const int originX = imagePosX, originY = imagePosY;
    FcfMaps zero;
    zero.width = storedWidth_;
    zero.height = storedHeight_;
    const size_t n = size_t(storedWidth_) * size_t(storedHeight_);
    try {
        zero.flux.assign(n, 0);
        zero.conc.assign(n, 0);
        if (!oldFile) zero.rms.assign(n, 0);
    } catch (const std::bad_alloc&) {
        prompts().message("Not enough memory for the FCF maps of " + path);
        DeleteContents();
        return false;
    }
    // A zero-sized record skips setMaps and so has no image.
    if (n > 0 && !setMaps(std::move(zero), originX, originY)) {
        prompts().message("Not enough memory for the FCF maps of " + path);
        DeleteContents();
        return false;
    }
    if (!readRaw(rawPath(path))) {
        prompts().message(readFailedText(rawPath(path), "it is shorter than the maps the record names"));
        DeleteContents();
        return false;
    }
    // The FCF map and image are derived from what was read; the document counts as unchanged
    // afterwards.
    recalculate();
    imageChanged = 0;
    SetModifiedFlag(false);
    return true;
}

bool fcfdoc::readRaw(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return true; // no raw file: the maps stay zero
    const size_t n = size_t(maps.width) * size_t(maps.height);
    const int count = oldFile ? 2 : 3;
    // The side file must hold at least two or three maps of n doubles; a longer file is accepted,
    // a shorter one fails.
    const uint64_t needed = uint64_t(n) * sizeof(double) * uint64_t(count);
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec || size < needed) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    // Maps are read in the order flux, conc, rms, the order writeRaw writes them.
    std::vector<double>* targets[3] = {&maps.flux, &maps.conc, &maps.rms};
    for (int m = 0; m < count; ++m) {
        std::vector<double>& map = *targets[m];
        if (map.size() != n || std::fread(map.data(), sizeof(double), n, file.get()) != n) return false;
        // Bytes are little-endian doubles; so are this program's.
        for (double& v : map)
            if (!std::isfinite(v)) v = 0;
    }
    return true;
}

bool fcfdoc::writeRaw(const std::string& path) const {
    // Writing to a temporary name and renaming it only after success leaves any earlier side file
    // untouched when a write fails; the temporary file is removed then.
    const std::string temp = path + ".saving";
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(temp.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    const size_t n = size_t(maps.width) * size_t(maps.height);
    bool ok = true;
    const int count = oldFile ? 2 : 3;
    const std::vector<double>* sources[3] = {&maps.flux, &maps.conc, &maps.rms};
    for (int m = 0; m < count; ++m) {
        ok = ok && sources[m]->size() == n &&
             std::fwrite(sources[m]->data(), sizeof(double), n, file.get()) == n;
    }
    // fclose is checked because buffered data can still fail at close; release keeps the smart
    // pointer from closing the file a second time.
    ok = std::fclose(file.release()) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool fcfdoc::OnSaveDocument(const std::string& path) {
    // The record is saved only after its maps were written.
    if (!writeRaw(rawPath(path))) {
        prompts().message(writeFailedText(rawPath(path), "the maps could not be written"));
        return false;
    }
    return ZBasicDoc::OnSaveDocument(path);
}
