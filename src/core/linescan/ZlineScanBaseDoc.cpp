/*
 * Keeps a line scan's traces, settings and hand-drawn lines. Settings are loaded from and saved to
 * a store and clamped to usable ranges, and the file holds the chart followed by a versioned scan
 * part. After a read, checkTraces validates the scan and the space-time image and drops derived
 * traces that no longer fit; adoptTraces then makes the missing ones and restores the ring
 * position. Traces of ring length share an origin that advanceRing moves once rows hold data.
 * Manual lines stay sorted by midpoint x, and one of them can be grabbed by an end to be moved or
 * deleted.
 */
#include "core/linescan/ZlineScanBaseDoc.h"

#include "core/charts/TypedVectors.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cmath>

namespace {
// Colours are stored as 0x00BBGGRR.
constexpr uint32_t Red = 0x0000FF;

// Traces computed from the scan: checkTraces removes any of these whose row count or width no
// longer matches the scan.
constexpr const char* DerivedTraces[] = {
    LineScanTrace::Difference, LineScanTrace::Correlogram, LineScanTrace::Correlation, LineScanTrace::Cbv,
    LineScanTrace::CbvUncut,   LineScanTrace::Line1,       LineScanTrace::Line2};

// Null when either vector cannot be sized; otherwise a circular trace with x units of seconds and
// the four p values stored in order.
std::unique_ptr<C2DTrace> makeTwoD(const char* name, int32_t group, uint32_t rows, uint32_t width,
                                   std::array<double, 4> p) {
    auto t = std::make_unique<C2DTrace>();
    auto values = std::make_unique<Cdouble2DVect>(uint16_t(width));
    if (!values->resize(rows)) return nullptr;
    t->vector = std::move(values);
    t->xVector = std::make_unique<CdoubleVect>();
    if (!t->xVector->resize(rows)) return nullptr;
    t->name = name;
    t->yGroup = group;
    t->circular = 1;
    t->xUnits = std::string(1, 's');
    t->p1 = p[0], t->p2 = p[1], t->p3 = p[2], t->p4 = p[3];
    return t;
}

// A circular one-dimensional trace with every value set to fill; null when the vector cannot be
// sized.
std::unique_ptr<ZRTrace> makeOneD(const char* name, int32_t group, uint32_t rows, double fill) {
    auto t = std::make_unique<ZRTrace>();
    auto values = std::make_unique<CdoubleVect>();
    if (!values->resize(rows)) return nullptr;
    std::fill(values->values().begin(), values->values().end(), fill);
    t->vector = std::move(values);
    t->name = name;
    t->yGroup = group;
    t->circular = 1;
    t->xUnits = std::string(1, 's');
    return t;
}

// Two-dimensional means a C2DTrace with a vector; a null t gives false, since dynamic_cast of null
// is null.
bool isTwoD(const ZRTrace* t) {
    return dynamic_cast<const C2DTrace*>(t) && t->vector;
}

// Rows kept as doubles with an x per row, whatever the file stored.
void toDoubleRows(C2DTrace& t) {
    // Other element types are converted value by value through getDouble, and the x vector is
    // rebuilt when it is missing or its count differs from the row count; a failed allocation
    // throws.
    const uint32_t n = t.size();
    if (!dynamic_cast<Cdouble2DVect*>(t.vector.get())) {
        const uint16_t w = t.vector->width();
        auto v = std::make_unique<Cdouble2DVect>(w);
        if (!v->resize(n))
            throw ArchiveError(ArchiveError::Cause::BadCount, "no memory for the rows of " + t.name);
        for (uint32_t i = 0; i < n; ++i)
            for (uint16_t k = 0; k < w; ++k) v->values()[size_t(i) * w + k] = t.vector->getDouble(i, k);
        t.vector = std::move(v);
    }
    if (!t.xVector || t.xVector->count() != n) {
        auto x = std::make_unique<CdoubleVect>();
        if (!x->resize(n))
            throw ArchiveError(ArchiveError::Cause::BadCount, "no memory for the rows of " + t.name);
        for (uint32_t i = 0; i < n; ++i) x->set(i, t.xVector ? t.xVector->getDouble(i) : 0.0);
        t.xVector = std::move(x);
    }
}

std::string traceFailure(const char* name, const char* why) {
    return std::string("the \"") + name + "\" trace " + why;
}
} // namespace

// The slope (y2 - y1) / (x2 - x1): (0, 0) to (2, 10) gives 5. A zero or non-finite dx gives 0
// instead of an infinity.
double ScanSegment::velocity() const {
    const double dx = x2 - x1;
    return dx != 0 && std::isfinite(dx) ? (y2 - y1) / dx : 0.0;
}

// ---- settings ----------------------------------------------------------------

void ZlineScanBaseDoc::loadScanSettings() {
    // Base settings come first, then the scan's own keys under the correlation and linescan
    // sections; each field's current value is its default when a key is absent.
    loadSettings();
    const SettingsStore& s = settings();
    const char* c = "correlation";
    const char* l = "linescan";
    // coefLimit is kept in thousandths: 0.2 is stored as 200 and read back as 0.2.
    coefLimit = s.getInt(c, "coeflimit", int32_t(std::lround(coefLimit * 1000))) / 1000.0;
    gap = s.getInt(c, "gap", gap);
    noOfPoints = s.getInt(c, "noofpoints", noOfPoints);
    filter = s.getInt(c, "filter", filter);
    hipass = s.getInt(c, "hipass", hipass);
    smoothing = s.getDouble(c, "smoothing", smoothing);
    twoD = s.getInt(c, "2D", twoD);
    zeroPeak = s.getInt(c, "zeropeak", zeroPeak);
    correlToVelo = s.getInt(c, "correl2velo", correlToVelo);
    correlPeakWindow = s.getInt(c, "correlpeakwindow", correlPeakWindow);
    cbvMethod = s.getInt(l, "cbvmethod", cbvMethod);
    useInterlace = s.getInt(l, "useinterlace", useInterlace);
    doHough = s.getInt(l, "dohough", doHough);
    houghDifThreshold = s.getDouble(l, "houghdifthreshold", houghDifThreshold);
    houghPeakWindow = s.getInt(l, "houghpeakwindow", houghPeakWindow);
    houghMin = s.getDouble(l, "houghmin", houghMin);
    houghThreshold = s.getInt(l, "houghthreshold", houghThreshold);
    houghLowpass = s.getInt(l, "houghlowpass", houghLowpass);
    correlThreshold = s.getInt(l, "correlthreshold", correlThreshold);
    houghTol = s.getInt(l, "houghtol", houghTol);
    correlTol = s.getInt(l, "correltol", correlTol);
    showCbvCorrel = s.getInt(l, "showcbvcorrel", showCbvCorrel);
    showCbvVCoef = s.getInt(l, "showcbvvcoef", showCbvVCoef);
    samplePeriod = s.getInt(l, "sampleperiod", samplePeriod);
    subtracting = s.getInt(l, "subtracting", subtracting);
    cbvOn = s.getInt(l, "cbvON", cbvOn);
    // Values a hand-edited file may hold that no calculation can use.
    coefLimit = std::clamp(std::isfinite(coefLimit) ? coefLimit : 0.2, 0.0, 1.0);
    gap = std::clamp(gap, 1, 600);
    noOfPoints = std::clamp(noOfPoints, 2, 10000);
    filter = std::max(filter, 1);
    // samplePeriod divides a frame count when a run sizes the ring, and smoothing only acts for a
    // filter above 1, so neither can be below 1.
    samplePeriod = std::max(samplePeriod, 1);
    pointsToSample = std::clamp(pointsToSample, 2, 1000000);
}

void ZlineScanBaseDoc::saveScanSettings() const {
    saveSettings();
    const SettingsStore& s = settings();
    const char* c = "correlation";
    const char* l = "linescan";
    // Uses the same sections and keys as loadScanSettings, so a save followed by a load gives the
    // same clamped values.
    s.setInt(c, "coeflimit", int32_t(std::lround(coefLimit * 1000)));
    s.setInt(c, "gap", gap);
    s.setInt(c, "noofpoints", noOfPoints);
    s.setInt(c, "filter", filter);
    s.setInt(c, "hipass", hipass);
    s.setDouble(c, "smoothing", smoothing);
    s.setInt(c, "2D", twoD);
    s.setInt(c, "zeropeak", zeroPeak);
    s.setInt(c, "correl2velo", correlToVelo);
    s.setInt(c, "correlpeakwindow", correlPeakWindow);
    s.setInt(l, "cbvmethod", cbvMethod);
    s.setInt(l, "useinterlace", useInterlace);
    s.setInt(l, "dohough", doHough);
    s.setDouble(l, "houghdifthreshold", houghDifThreshold);
    s.setInt(l, "houghpeakwindow", houghPeakWindow);
    s.setDouble(l, "houghmin", houghMin);
    s.setInt(l, "houghthreshold", houghThreshold);
    s.setInt(l, "houghlowpass", houghLowpass);
    s.setInt(l, "correlthreshold", correlThreshold);
    s.setInt(l, "houghtol", houghTol);
    s.setInt(l, "correltol", correlTol);
    s.setInt(l, "showcbvcorrel", showCbvCorrel);
    s.setInt(l, "showcbvvcoef", showCbvVCoef);
    s.setInt(l, "sampleperiod", samplePeriod);
    s.setInt(l, "subtracting", subtracting);
    s.setInt(l, "cbvON", cbvOn);
}

bool ZlineScanBaseDoc::OnNewDocument() {
    // The base class initialises the new document before the stored settings are applied.
    if (!ZchartDoc::OnNewDocument()) return false;
    loadScanSettings();
    return true;
}

bool ZlineScanBaseDoc::OnOpenDocument(const std::string& path) {
    // Settings load before the file is read, so the scan part overrides each field that its
    // version holds.
    loadScanSettings();
    return CdbDocument::OnOpenDocument(path);
}

void ZlineScanBaseDoc::DeleteContents() {
    // The ring is reset with the manual lines and the grab, so a later scan starts writing at row
    // 0.
    ZchartDoc::DeleteContents();
    manualLines.clear();
    grabbed_ = -1;
    resetRing();
}

// ---- file --------------------------------------------------------------------

void ZlineScanBaseDoc::Serialize(Archive& ar) {
    // The chart comes first in both directions; storing writes the current ScanVersion with every
    // field, while loading reads only what the stored version holds.
    serializeChart(ar);
    if (ar.isStoring()) {
        ar << ScanVersion << uint32_t(manualLines.size());
        for (const ScanSegment& s : manualLines) ar << s.x1 << s.y1 << s.x2 << s.y2;
        ar << linesPerSample << coefLimit << uint32_t(gap) << uint32_t(noOfPoints) << uint32_t(cbvMethod)
           << uint32_t(filter) << uint32_t(hipass) << uint32_t(twoD) << smoothing << lineDistance
           << uint32_t(samplePeriod) << uint32_t(useInterlace) << uint32_t(zeroPeak) << houghDifThreshold
           << uint32_t(houghPeakWindow) << uint32_t(correlPeakWindow) << houghMin << uint32_t(houghThreshold)
           << uint32_t(houghLowpass) << uint32_t(correlThreshold) << uint32_t(houghTol)
           << uint32_t(correlTol);
        return;
    }
    // Order matters: the scan part, then validation that may throw or drop traces, then adoption,
    // which relies on the checked traces.
    readScanPart(ar);
    checkTraces();
    adoptTraces();
}

void ZlineScanBaseDoc::readScanPart(Archive& ar) {
    manualLines.clear();
    // The oldest files end with the chart.
    scanVersionRead = 0;
    // With nothing after the chart, the version stays 0 and every field keeps the value from the
    // settings.
    if (ar.remaining() == 0) return;
    ar >> scanVersionRead;
    if (scanVersionRead > ScanVersion)
        throw ArchiveError(ArchiveError::Cause::BadData,
                           "line-scan part version " + std::to_string(scanVersionRead) + " is not known");
    uint32_t n = 0;
    ar >> n;
    // Each manual line takes 32 bytes, so a count that the remaining bytes cannot hold is refused
    // before anything is allocated.
    if (uint64_t(n) * 32 > ar.remaining())
        throw ArchiveError(ArchiveError::Cause::BadCount,
                           std::to_string(n) + " manual lines are more than the file holds");
    std::vector<ScanSegment> lines(n);
    for (ScanSegment& s : lines) ar >> s.x1 >> s.y1 >> s.x2 >> s.y2;
    // A count above the limit is not taken: the entries are passed over.
    if (n <= MaxManualLines) manualLines = std::move(lines);
    const uint32_t v = scanVersionRead;
    // Fields are stored unsigned; a value above the int32 maximum is cut to it instead of turning
    // negative.
    auto u32 = [&ar](int32_t& field) {
        uint32_t value = 0;
        ar >> value;
        field = int32_t(std::min<uint32_t>(value, 0x7FFFFFFF));
    };
    // Each later version appends fields, so a version v file holds the fields of every version up
    // to v; the others keep their current values.
    if (v >= 5) ar >> linesPerSample;
    if (v >= 6) {
        ar >> coefLimit;
        u32(gap), u32(noOfPoints), u32(cbvMethod), u32(filter), u32(hipass), u32(twoD);
        ar >> smoothing >> lineDistance;
    }
    if (v >= 7) u32(samplePeriod), u32(useInterlace);
    if (v >= 8) u32(zeroPeak);
    if (v >= 9) ar >> houghDifThreshold;
    if (v >= 10) {
        u32(houghPeakWindow), u32(correlPeakWindow);
        ar >> houghMin;
        u32(houghThreshold), u32(houghLowpass);
    }
    if (v >= 11) u32(correlThreshold), u32(houghTol), u32(correlTol);
    // Values no calculation can use are brought back into range.
    if (!std::isfinite(coefLimit)) coefLimit = 0.2;
    coefLimit = std::clamp(coefLimit, 0.0, 1.0);
    gap = std::clamp(gap, 1, 600);
    noOfPoints = std::clamp(noOfPoints, 2, 10000);
    filter = std::max(filter, 1);
    samplePeriod = std::max(samplePeriod, 1);
    // Unlike the settings load, a non-finite smoothing and a lineDistance that is not positive are
    // also replaced here.
    if (!std::isfinite(smoothing)) smoothing = 0.05;
    if (!std::isfinite(lineDistance) || lineDistance <= 0) lineDistance = 1.0;
}

void ZlineScanBaseDoc::checkTraces() {
    using namespace LineScanTrace;
    // When present, these traces must be two-dimensional; a one-dimensional trace under one of
    // these names makes the file unreadable.
    for (const char* name : {Scan2D, Correlogram, Difference, Hough}) {
        const ZRTrace* t = traces.findByName(name);
        if (t && !isTwoD(t))
            throw ArchiveError(ArchiveError::Cause::BadData, traceFailure(name, "is not two-dimensional"));
    }
    C2DTrace* scan = scanTrace();
    // A Scan2D trace without a scan trace is an error, but a file with neither is an empty line
    // scan.
    if (!scan) {
        if (traces.findByName(Scan2D))
            throw ArchiveError(ArchiveError::Cause::BadData, "the line scan has no scan trace");
        return; // an empty line scan
    }
    const uint32_t rows = scan->size();
    const uint32_t width = scan->vector->width();
    if (width == 0) throw ArchiveError(ArchiveError::Cause::BadData, "the scan trace has rows of no points");
    C2DTrace* twoD2 = twoDTrace(Scan2D);
    if (!twoD2) {
        // The scan trace serves as the space-time image.
        std::unique_ptr<ZRTrace> copy = scan->clone();
        copy->name = Scan2D;
        copy->yGroup = 112;
        addTrace(std::move(copy));
        linesPerSample = 1;
        twoD2 = twoDTrace(Scan2D);
    } else {
        if (twoD2->size() != rows)
            throw ArchiveError(ArchiveError::Cause::BadData,
                               traceFailure(Scan2D, "holds another number of rows than the scan trace"));
        // The image must be a whole multiple of the scan width, and the multiple becomes
        // linesPerSample: width 100 with an image 300 wide gives 3.
        if (twoD2->vector->width() < width || twoD2->vector->width() % width != 0)
            throw ArchiveError(ArchiveError::Cause::BadData,
                               traceFailure(Scan2D, "is not a whole number of scan rows wide"));
        linesPerSample = twoD2->vector->width() / width;
    }
    // Converted to double rows with x vectors, so later code can read every value as a double.
    for (C2DTrace* t : {scan, twoD2, twoDTrace(Difference), twoDTrace(Correlogram), twoDTrace(Hough)})
        if (t) toDoubleRows(*t);
    // The ring must hold every row of the file, so pointsToSample grows to the stored row count.
    if (int64_t(rows) > pointsToSample) {
        logPrintf("NoPtsToSample %i < scantrace %i\n", pointsToSample, int(rows));
        pointsToSample = int32_t(rows);
    }
    // Traces computed from the scan are remade when they do not fit it.
    const uint32_t h = (twoD ? width * linesPerSample : width) / 2;
    for (const char* name : DerivedTraces) {
        const ZRTrace* t = traces.findByName(name);
        if (!t) continue;
        // A derived trace fits when it has the scan's row count; Difference must also match the
        // image width, and Correlogram must be 2h - 1 wide.
        bool fits = t->vector && t->size() == rows;
        if (fits && std::string(name) == Difference) fits = t->vector->width() == twoD2->vector->width();
        if (fits && std::string(name) == Correlogram) fits = h >= 2 && t->vector->width() == 2 * h - 1;
        if (!fits) {
            logPrintf("line scan: the %s trace does not fit the scan and is remade\n", name);
            removeTrace(size_t(traces.indexOf(t)));
        }
    }
}

void ZlineScanBaseDoc::adoptTraces() {
    const C2DTrace* scan = scanTrace();
    const C2DTrace* twoD2 = twoDTrace(LineScanTrace::Scan2D);
    if (!scan || !twoD2) {
        resetRing();
        return;
    }
    // Row time and units per point come from the scan trace when positive and finite; otherwise
    // the previous values stay.
    if (scan->xStep > 0 && std::isfinite(scan->xStep)) timePerRow_ = scan->xStep;
    if (scan->yFactor > 0 && std::isfinite(scan->yFactor)) unitsPerPoint_ = scan->yFactor;
    const uint32_t n = twoD2->size();
    // The write position resumes at the image's origin, clamped to 0 .. n - 1.
    ringPos_ = n ? uint32_t(std::clamp<int32_t>(twoD2->origin, 0, int32_t(n) - 1)) : 0;
    const uint32_t rows = twoD2->size();
    const uint32_t h = correlatedWidth() / 2;
    using namespace LineScanTrace;
    // Traces made on demand by the calculations are made here for older files.
    if (!traces.findByName(Difference))
        addTrace(makeTwoD(Difference, 113, rows, twoD2->vector->width(), {256.0, 1.25, 10.0, 1024.0}));
    if (!traces.findByName(Correlogram) && h >= 2)
        addTrace(makeTwoD(Correlogram, 0, rows, 2 * h - 1, {1000.0, 1.25, 10.0, 65535.0}));
    for (const char* name : {Correlation, Cbv, CbvUncut, Line1, Line2})
        if (!traces.findByName(name)) {
            const bool line = std::string(name) == Line1 || std::string(name) == Line2;
            // Line traces go in group 124 and start at 0, Correlation in group 123, Cbv and
            // CbvUncut in group 0; all but the line traces start at -1.
            auto t = makeOneD(name,
                              line                               ? 124
                              : std::string(name) == Correlation ? 123
                                                                 : 0,
                              rows, line ? 0.0 : -1.0);
            if (t) t->xStep = timePerRow_;
            addTrace(std::move(t));
        }
}

// ---- traces ------------------------------------------------------------------

C2DTrace* ZlineScanBaseDoc::scanTrace() const {
    // Any two-dimensional trace in y group 111 counts as the scan, whatever its name; the Scan
    // name is only the fallback.
    for (const auto& t : traces.traces)
        if (t && t->yGroup == 111 && isTwoD(t.get())) return static_cast<C2DTrace*>(t.get());
    if (ZRTrace* t = traces.findByName(LineScanTrace::Scan); t && isTwoD(t)) return static_cast<C2DTrace*>(t);
    return nullptr;
}

C2DTrace* ZlineScanBaseDoc::twoDTrace(const char* name) const {
    ZRTrace* t = traces.findByName(name);
    return isTwoD(t) ? static_cast<C2DTrace*>(t) : nullptr;
}

ZRTrace* ZlineScanBaseDoc::oneDTrace(const char* name) const {
    ZRTrace* t = traces.findByName(name);
    return t && t->vector && !isTwoD(t) ? t : nullptr;
}

int ZlineScanBaseDoc::points() const {
    const C2DTrace* scan = scanTrace();
    return scan ? scan->vector->width() : 0;
}

uint32_t ZlineScanBaseDoc::correlatedWidth() const {
    const C2DTrace* t = twoDTrace(LineScanTrace::Scan2D);
    // With twoD set, correlation uses whole image rows (scan width times linesPerSample);
    // otherwise the scan width.
    return twoD && t ? t->vector->width() : uint32_t(points());
}

C2DTrace* ZlineScanBaseDoc::correlogramTrace() {
    // Reuses the Correlogram when its width and row count fit. Otherwise it is replaced by a new
    // one whose origin follows the image's, so both use the same ring indices. Null for rows under
    // 4 points or a failed allocation.
    const uint32_t h = correlatedWidth() / 2;
    if (h < 2) return nullptr;
    C2DTrace* t = twoDTrace(LineScanTrace::Correlogram);
    if (t && t->vector->width() == 2 * h - 1 && t->size() == rows()) return t;
    if (t) removeTrace(size_t(traces.indexOf(t)));
    auto made = makeTwoD(LineScanTrace::Correlogram, 0, rows(), 2 * h - 1, {1000.0, 1.25, 10.0, 65535.0});
    if (!made) return nullptr;
    made->xStep = timePerRow_;
    const C2DTrace* image = twoDTrace(LineScanTrace::Scan2D);
    made->origin = image ? image->origin : 0;
    addTrace(std::move(made));
    return twoDTrace(LineScanTrace::Correlogram);
}

bool ZlineScanBaseDoc::makeTraces(int points, double secondsPerRow, double perPoint,
                                  const std::string& units) {
    using namespace LineScanTrace;
    const char* all[] = {Scan, Scan2D,   Difference, Correlogram, Correlation,
                         Cbv,  CbvUncut, Line1,      Line2,       Hough};
    // Every scan trace is removed first, including any other trace in group 111, so a false return
    // leaves the document without them.
    for (const char* name : all)
        while (ZRTrace* t = traces.findByName(name)) removeTrace(size_t(traces.indexOf(t)));
    while (C2DTrace* t = scanTrace()) removeTrace(size_t(traces.indexOf(t)));
    linesPerSample = 1;
    timePerRow_ = secondsPerRow;
    unitsPerPoint_ = perPoint;
    // Every trace gets pointsToSample rows, the ring size.
    const uint32_t rows = uint32_t(pointsToSample);
    const uint32_t w = uint32_t(points), h = w / 2;
    if (points < 2 || points > 65535) return false;
    std::vector<std::unique_ptr<ZRTrace>> made;
    made.push_back(makeTwoD(Scan, 111, rows, w, {500.0, 2.0, 1.0, 1000.0}));
    made.push_back(makeTwoD(Scan2D, 112, rows, w, {255.0, 1.25, 10.0, 512.0}));
    made.push_back(makeTwoD(Difference, 113, rows, w, {256.0, 1.25, 10.0, 1024.0}));
    // Under 4 points h is below 2, and the correlogram is made 1 value wide.
    made.push_back(makeTwoD(Correlogram, 0, rows, h >= 2 ? 2 * h - 1 : 1, {1000.0, 1.25, 10.0, 65535.0}));
    made.push_back(makeOneD(Correlation, 123, rows, -1.0));
    made.push_back(makeOneD(Cbv, 0, rows, -1.0));
    made.push_back(makeOneD(CbvUncut, 0, rows, -1.0));
    made.push_back(makeOneD(Line1, 124, rows, 0.0));
    made.push_back(makeOneD(Line2, 124, rows, 0.0));
    // Nothing is added unless every trace was made.
    for (const auto& t : made)
        if (!t) return false;
    // Example: 0.04 s per row gives 25 fps; a row time that is not positive counts as 1 fps.
    const double fps = secondsPerRow > 0 ? 1.0 / secondsPerRow : 1.0;
    for (auto& t : made) {
        t->xStep = secondsPerRow;
        if (isTwoD(t.get()) && t->name != Correlogram) {
            t->yFactor = perPoint;
            t->yUnits = units;
        } else if (!isTwoD(t.get())) {
            t->dispXScale = 1.0 / fps;
        }
        if (t->name == Correlation)
            t->colour = Red, t->yFactor = 0.001, t->yUnits = "r2", t->dispYScale = 0.01;
        if (t->name == Cbv || t->name == CbvUncut) {
            // Example: 25 fps and gap 5 give a display scale of 5.
            t->dispYScale = fps / gap;
            t->yUnits = units + "/s";
        }
        addTrace(std::move(t));
    }
    resetRing();
    return true;
}

uint32_t ZlineScanBaseDoc::rows() const {
    // The image's row count is the ring size that every row index is reduced by.
    const C2DTrace* t = twoDTrace(LineScanTrace::Scan2D);
    return t ? t->size() : 0;
}

uint32_t ZlineScanBaseDoc::rowBefore(uint32_t row, uint32_t k) const {
    const uint32_t n = rows();
    if (n == 0) return 0;
    // Wraps backwards: with 100 rows, rowBefore(2, 5) is 97. k is first reduced modulo n, and the
    // 64-bit sum cannot overflow.
    return uint32_t((uint64_t(row) + n - (k % n)) % n);
}

bool ZlineScanBaseDoc::rowHasData(uint32_t row) const {
    const C2DTrace* t = twoDTrace(LineScanTrace::Scan2D);
    // Rows whose x is not positive count as not yet written.
    return t && t->xVector && t->xVector->getDouble(row) > 0;
}

uint32_t ZlineScanBaseDoc::rowsBefore(uint32_t row) const {
    const C2DTrace* t = twoDTrace(LineScanTrace::Scan2D);
    const uint32_t n = rows();
    if (!t || row >= n) return 0;
    // Distance from the oldest row, which is the image's origin: with 100 rows and origin 40, row
    // 45 gives 5 and row 10 gives 70.
    const uint32_t oldest = uint32_t(std::clamp<int32_t>(t->origin, 0, int32_t(n) - 1));
    return (row + n - oldest) % n;
}

void ZlineScanBaseDoc::resetRing() {
    ringPos_ = 0;
    // Every trace's origin goes back to 0, so row 0 is read as the oldest.
    for (const auto& t : traces.traces)
        if (t) t->origin = 0;
}

void ZlineScanBaseDoc::advanceRing() {
    const uint32_t n = rows();
    if (n == 0) return;
    // Example: with 100 rows, position 99 moves to 0.
    ringPos_ = (ringPos_ + 1) % n;
    // Once the ring has wrapped, the oldest row is the one written next.
    const bool wrapped = rowHasData(ringPos_);
    for (const auto& t : traces.traces)
        if (t && t->name != LineScanTrace::Hough && t->size() == n)
            t->origin = wrapped ? int32_t(ringPos_) : 0;
}

// ---- manual lines ------------------------------------------------------------

namespace {
bool byMidpoint(const ScanSegment& a, const ScanSegment& b) {
    // upper_bound with this order puts a line after any with an equal midpoint.
    return a.midX() < b.midX();
}
} // namespace

bool ZlineScanBaseDoc::addManualLine(const ScanSegment& segment) {
    // The new line goes in midpoint order and becomes the grabbed one, so a drag can move its end
    // at once.
    if (manualLines.size() >= MaxManualLines) return false;
    auto at = std::upper_bound(manualLines.begin(), manualLines.end(), segment, byMidpoint);
    grabbed_ = int(at - manualLines.begin());
    manualLines.insert(at, segment);
    SetModifiedFlag(true);
    return true;
}

int ZlineScanBaseDoc::grabManualLine(double x, double y, double bx, double by) {
    grabbed_ = -1;
    // The distance in box sizes, so that the nearest end wins where boxes overlap.
    auto reach = [&](double px, double py) {
        // The larger of the two distances in box units; the 1e-300 floor keeps a zero box size
        // from dividing by zero.
        return std::max(std::fabs(px - x) / std::max(bx, 1e-300), std::fabs(py - y) / std::max(by, 1e-300));
    };
    // Starting just above 1 means that only ends within one box on both axes qualify, a reach of
    // exactly 1 included.
    double best = std::nextafter(1.0, 2.0);
    bool first = false;
    for (size_t i = 0; i < manualLines.size(); ++i) {
        const ScanSegment& s = manualLines[i];
        for (bool end1 : {false, true}) {
            const double r = end1 ? reach(s.x1, s.y1) : reach(s.x2, s.y2);
            // The second end is checked before the first, and strict < keeps the earliest of equal
            // reaches.
            if (r < best) best = r, grabbed_ = int(i), first = end1;
        }
    }
    // The grabbed end always ends up as x2, y2, so moveGrabbedEnd only has to change the second
    // end.
    if (grabbed_ >= 0 && first) {
        ScanSegment& s = manualLines[size_t(grabbed_)];
        std::swap(s.x1, s.x2);
        std::swap(s.y1, s.y2);
    }
    return grabbed_;
}

bool ZlineScanBaseDoc::moveGrabbedEnd(double x, double y) {
    if (grabbed_ < 0 || size_t(grabbed_) >= manualLines.size() || !std::isfinite(x) || !std::isfinite(y))
        return false;
    ScanSegment s = manualLines[size_t(grabbed_)];
    s.x2 = x, s.y2 = y;
    // Moving changes the midpoint, so the line is taken out and put back in order, and grabbed_
    // follows it to its new index.
    manualLines.erase(manualLines.begin() + grabbed_);
    auto at = std::upper_bound(manualLines.begin(), manualLines.end(), s, byMidpoint);
    grabbed_ = int(at - manualLines.begin());
    manualLines.insert(at, s);
    SetModifiedFlag(true);
    return true;
}

bool ZlineScanBaseDoc::deleteGrabbedLine() {
    if (grabbed_ < 0 || size_t(grabbed_) >= manualLines.size()) return false;
    manualLines.erase(manualLines.begin() + grabbed_);
    // Nothing stays grabbed after a deletion.
    grabbed_ = -1;
    SetModifiedFlag(true);
    return true;
}
