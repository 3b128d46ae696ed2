/*
 * Implements the chart document: a list of traces, a list of markers, a chart value, an x
 * selection and a few per-user settings. File input and output go through serializeChart. It
 * writes a magic word and version, the traces, a marker-part version, the chart value and the
 * markers. On reading it also accepts files without the magic word and files that kept the traces
 * in one old collection object. Most editing methods work on the trace from active() or on an
 * index, then call SetModifiedFlag and UpdateAllViews with a hint for what changed: traces,
 * display or markers.
 */
#include "core/charts/ZchartDoc.h"

#include "core/charts/C2DTrace.h"
#include "core/charts/TraceAnalysis.h"
#include "core/charts/TwoDDisplay.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {
// Files that kept the traces in one collection object name it so; its fields
// are the same object list.
const ClassInfo& oldTraceListClass() {
    // Maps the old collection name to a factory for CTraceArray, so readObject can build one from
    // such files. Registration runs during static initialisation through the flag below.
    static const ClassInfo info{
        "CObList", 0, &CTraceArray::staticClassInfo(),
        []() -> std::unique_ptr<Serializable> { return std::make_unique<CTraceArray>(); }};
    return info;
}
[[maybe_unused]] const bool oldTraceListRegistered = (ClassRegistry::add(oldTraceListClass()), true);
} // namespace

std::string ChartText::withTraceName(const char* text, const std::string& name) {
    std::string out = text;
    const size_t at = out.find("%1");
    // Only the first %1 is replaced: "Remove %1?" with name A gives "Remove A?".
    if (at != std::string::npos) out.replace(at, 2, name);
    return out;
}

ZchartDoc::ZchartDoc() = default;
ZchartDoc::~ZchartDoc() = default;

// ---- file -------------------------------------------------------------------

void ZchartDoc::Serialize(Archive& ar) {
    serializeChart(ar);
}

void ZchartDoc::serializeChart(Archive& ar) {
    if (ar.isStoring()) {
        ar << Magic << FileVersion;
        traces.Serialize(ar);
        ar << MarkerPartVersion << chartValue;
        markers.Serialize(ar);
        return;
    }
    // The start is marked so that a file without the magic word can be reread from its first byte,
    // because that word then belongs to the trace data.
    const Archive::LoadMark start = ar.mark();
    uint32_t first = 0;
    ar >> first;
    hadMagic = first == Magic;
    // Files without the magic word count as the current FileVersion.
    fileVersionRead = FileVersion;
    if (hadMagic) {
        ar >> fileVersionRead;
    } else if (!ar.rewind(start)) {
        throw ArchiveError(ArchiveError::Cause::BadData, "the chart file cannot be read from its start");
    }
    readTraces(ar);
    uint32_t markerVersion = 0;
    ar >> markerVersion >> chartValue;
    // Markers are cleared first and read only when the marker part version is 2 or more, so older
    // files load with no markers.
    markers.markers.clear();
    if (markerVersion >= 2) markers.Serialize(ar);
}

void ZchartDoc::readTraces(Archive& ar) {
    const Archive::LoadMark start = ar.mark();
    oldTraceList = false;
    try {
        traces.Serialize(ar);
        return;
    } catch (const ArchiveError& listError) {
        // Older files kept the traces in one collection object: try that before giving up.
        if (!ar.rewind(start)) throw;
        // If the fallback also fails, the error from the first attempt is the one thrown.
        try {
            std::unique_ptr<CTraceArray> collection = ar.readObject<CTraceArray>();
            // A null collection leaves an empty trace list. oldTraceList records that the file
            // used the old layout.
            traces.traces = collection ? std::move(collection->traces) : decltype(traces.traces){};
            oldTraceList = true;
        } catch (const ArchiveError&) {
            throw listError;
        }
    }
}

void ZchartDoc::DeleteContents() {
    // Only traces, markers, the chart value, the active index and the selection are reset;
    // settings and display flags stay.
    traces.traces.clear();
    markers.markers.clear();
    chartValue = 0.0;
    activeTrace = 0;
    selection.reset();
}

bool ZchartDoc::OnNewDocument() {
    if (!CdbDocument::OnNewDocument()) return false;
    // For a new document, settings are loaded after the base class sets it up; for an open, they
    // are loaded before the file is read.
    loadSettings();
    return true;
}

bool ZchartDoc::OnOpenDocument(const std::string& path) {
    loadSettings();
    return CdbDocument::OnOpenDocument(path);
}

// ---- settings ---------------------------------------------------------------

void ZchartDoc::loadSettings() {
    const char* s = settingsSection();
    const SettingsStore& store = settings();
    // Each read passes the current member value as its default.
    circular = store.getInt(s, "circular", circular);
    pointsToSample = store.getInt(s, "NoPtsToSample", pointsToSample);
    tcRadio = store.getInt(s, "lastTCradio", tcRadio);
    tc = store.getDouble(s, "lastTC", tc);
    tcSecond = store.getDouble(s, "tc", tcSecond);
}

void ZchartDoc::saveSettings() const {
    const char* s = settingsSection();
    const SettingsStore& store = settings();
    store.setInt(s, "circular", circular);
    store.setInt(s, "NoPtsToSample", pointsToSample);
    store.setInt(s, "lastTCradio", tcRadio);
    store.setDouble(s, "lastTC", tc);
    store.setDouble(s, "tc", tcSecond);
    // Exchange settings are written only once exchangeSettings() has created them.
    if (exchange_) exchange_->store();
}

DataExchangeSettings& ZchartDoc::exchangeSettings() {
    // Created on first use, from the same settings section.
    if (!exchange_) exchange_.emplace(settingsSection());
    return *exchange_;
}

// ---- traces -----------------------------------------------------------------

ZRTrace* ZchartDoc::active() const {
    if (traces.size() == 0) return nullptr;
    // activeTrace is clamped into range: with 3 traces, 5 gives trace 2 and -1 gives trace 0.
    return traces.at(size_t(std::clamp(activeTrace, 0, int(traces.size()) - 1)));
}

size_t ZchartDoc::addTrace(std::unique_ptr<ZRTrace> trace) {
    traces.traces.push_back(std::move(trace));
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintTraces);
    return traces.size() - 1;
}

bool ZchartDoc::removeTrace(size_t i) {
    if (i >= traces.size()) return false;
    traces.traces.erase(traces.traces.begin() + ptrdiff_t(i));
    // The active index is pulled back when it points past the end. Removing from 3 traces with
    // active 2 leaves active 1.
    if (activeTrace >= int(traces.size())) activeTrace = std::max(0, int(traces.size()) - 1);
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintTraces);
    return true;
}

SampleRange ZchartDoc::selectedRange(const ZRTrace& trace) const {
    // With a selection, its x pair is turned into sample indices of this trace.
    if (!selection) return wholeRange(trace);
    return rangeOfX(trace, selection->first, selection->second);
}

void ZchartDoc::clearTraces() {
    for (const auto& trace : traces.traces)
        if (trace->vector) trace->vector->clear();
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintTraces);
}

bool ZchartDoc::zeroSelection() {
    ZRTrace* t = active();
    if (!t || !t->vector || !selection) return false;
    const SampleRange range = selectedRange(*t);
    for (uint32_t k = range.first; k < range.last; ++k)
        for (uint32_t v = 0; v < t->vector->width(); ++v) t->vector->set(storedIndex(*t, k), 0.0, v);
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintTraces);
    return true;
}

bool ZchartDoc::deleteActiveTrace() {
    return active() && removeTrace(size_t(traces.indexOf(active())));
}

std::string ZchartDoc::clipboardText() {
    ZRTrace* t = active();
    if (!t) return {};
    DataExchangeFormat format = exchangeSettings().get();
    // Works on a copy of the exchange format with binary off, so the clipboard gets the selected
    // range as text.
    format.binary = 0;
    return exportText({{t, selectedRange(*t)}}, format);
}

// ---- trace properties -------------------------------------------------------

TraceProperties TraceProperties::of(const ZRTrace& t) {
    TraceProperties p;
    p.name = t.name, p.yUnits = t.yUnits, p.xUnits = t.xUnits;
    p.xStep = t.xStep, p.yFactor = t.yFactor, p.yZero = t.yZero;
    // startMs is held in milliseconds and shown in seconds, so 1500 gives 1.5.
    p.start = t.startMs / 1000.0;
    p.dispYScale = t.dispYScale, p.dispXScale = t.dispXScale, p.dispYOffset = t.dispYOffset;
    p.colour = t.colour, p.yGroup = t.yGroup, p.showPoints = t.showPoints != 0, p.pointSize = t.pointSize;
    return p;
}

std::string TraceProperties::check() const {
    auto usable = [](double v) { return v != 0 && std::isfinite(v); };
    if (!usable(xStep)) return "The sample interval must be a number other than 0.";
    if (!usable(dispYScale) || !usable(dispXScale)) return "The display scales must be numbers other than 0.";
    if (!std::isfinite(yFactor) || !std::isfinite(yZero))
        return "The y scaling factor and zero must be numbers.";
    // start * 1000 must fit in int32_t for the lround in applyTo, and the negated comparison also
    // rejects NaN.
    if (!(std::fabs(start) * 1000.0 < 2147483647.0)) return "The start position is out of range.";
    if (pointSize < 1 || pointSize > 100) return "The point size must lie between 1 and 100.";
    // An empty string means every rule passed; otherwise the text of the first failing rule is
    // returned.
    return {};
}

void TraceProperties::applyTo(ZRTrace& t) const {
    t.name = name, t.yUnits = yUnits, t.xUnits = xUnits;
    t.xStep = xStep, t.yFactor = yFactor, t.yZero = yZero;
    // Rounded to the nearest millisecond, halves away from zero: 1.2345 s gives 1235.
    t.startMs = int32_t(std::lround(start * 1000.0));
    t.dispYScale = dispYScale, t.dispXScale = dispXScale, t.dispYOffset = dispYOffset;
    // Only the low 24 bits of the colour are kept.
    t.colour = colour & 0xFFFFFF, t.yGroup = yGroup, t.showPoints = showPoints ? 1 : 0,
    t.pointSize = pointSize;
}

std::string samplesText(const ZRTrace& trace) {
    return std::to_string(long(trace.size())) + " samples";
}

bool ZchartDoc::setTraceProperties(size_t i, const TraceProperties& properties, std::string& error) {
    ZRTrace* t = trace(i);
    if (!t) {
        error = ChartText::NoTrace;
        return false;
    }
    // Checked before anything is applied, so a rejected set leaves the trace untouched.
    error = properties.check();
    if (!error.empty()) return false;
    properties.applyTo(*t);
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintDisplay);
    return true;
}

// ---- display ----------------------------------------------------------------

bool ZchartDoc::toggleHidden() {
    ZRTrace* t = active();
    if (!t) return false;
    t->hidden = !t->hidden;
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintDisplay);
    return true;
}

bool ZchartDoc::setActiveColour(uint32_t colour) {
    ZRTrace* t = active();
    if (!t) return false;
    t->colour = colour & 0xFFFFFF;
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintDisplay);
    return true;
}

void ZchartDoc::toggleInverseColours() {
    // This is a view setting, so the document is not marked modified.
    inverseColours = !inverseColours;
    UpdateAllViews(nullptr, HintDisplay);
}

bool ZchartDoc::minimumToBackground() {
    ZRTrace* t = active();
    if (!t || t->size() == 0) return false;
    // A trace that is not one-dimensional and is not a C2DTrace gives false. Otherwise the black
    // level goes to p5.
    if (!isOneDimensional(*t)) {
        // The darkest value of the picture becomes black.
        auto* twoD = dynamic_cast<C2DTrace*>(t);
        if (!twoD) return false;
        // The search covers every value offset of every sample.
        double lowest = t->vector->getDouble(0);
        for (uint32_t i = 0; i < t->size(); ++i)
            for (uint32_t v = 0; v < t->vector->width(); ++v)
                lowest = std::min(lowest, t->vector->getDouble(i, v));
        twoD->p5 = lowest;
    } else {
        const std::optional<TraceStats> stats = traceStats(*t, wholeRange(*t));
        if (!stats || t->dispYScale == 0 || !std::isfinite(t->dispYScale)) return false;
        // The lowest sample sits on the bottom edge of the chart.
        const double offset = -stats->minimum / t->dispYScale;
        // offset = -minimum / dispYScale, so a minimum of -20 with scale 0.5 gives 40. The bound
        // keeps lround within int32_t, and the negated test rejects NaN.
        if (!(std::fabs(offset) < 2e9)) return false;
        t->dispYOffset = int32_t(std::lround(offset));
    }
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintDisplay);
    return true;
}

namespace {
// The step of brighter and dim: p2 when it is a usable factor.
double brightnessStep(const C2DTrace& t) {
    // A p2 outside (1, 100), NaN included, falls back to 1.25.
    return t.p2 > 1 && t.p2 < 100 ? t.p2 : 1.25;
}
} // namespace

bool ZchartDoc::brighter() {
    auto* t = dynamic_cast<C2DTrace*>(active());
    if (!t) return false;
    // Dividing the full scale brightens: 100 at step 1.25 gives 80. A result of 1e-300 or less, or
    // NaN, is refused, so p1 never reaches 0.
    const double full = twoDScaling(*t).fullScale / brightnessStep(*t);
    if (!(full > 1e-300)) return false;
    t->p1 = full;
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintDisplay);
    return true;
}

bool ZchartDoc::dim() {
    auto* t = dynamic_cast<C2DTrace*>(active());
    if (!t) return false;
    const double full = twoDScaling(*t).fullScale * brightnessStep(*t);
    // Multiplying dims: 100 at step 1.25 becomes 125. A result of 1e300 or more, or NaN, is
    // refused.
    if (!(full < 1e300)) return false;
    t->p1 = full;
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintDisplay);
    return true;
}

bool ZchartDoc::changeFullScale(double factor) {
    ZRTrace* t = active();
    // factor must be positive and finite, and NaN fails the > test.
    if (!t || !(factor > 0) || !std::isfinite(factor)) return false;
    // A scale whose product would fall outside (1e-300, 1e300) in magnitude is kept as it was, so
    // repeated zooming cannot reach 0 or infinity.
    auto scaled = [factor](double scale) {
        const double s = scale * factor;
        return std::fabs(s) > 1e-300 && std::fabs(s) < 1e300 ? s : scale;
    };
    // With linked y axes, every trace's scale changes, not only the active one.
    if (linkedYAxis) {
        for (const auto& trace : traces.traces) trace->dispYScale = scaled(trace->dispYScale);
    } else {
        t->dispYScale = scaled(t->dispYScale);
    }
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintDisplay);
    return true;
}

void ZchartDoc::toggleLinkYAxis() {
    linkedYAxis = !linkedYAxis;
    // Only linking copies the active trace's axis and marks the document modified; unlinking just
    // redraws.
    if (linkedYAxis) {
        // Linked traces share the active trace's y axis.
        if (const ZRTrace* t = active())
            for (const auto& trace : traces.traces) {
                trace->dispYScale = t->dispYScale;
                trace->dispYOffset = t->dispYOffset;
            }
        SetModifiedFlag();
    }
    UpdateAllViews(nullptr, HintDisplay);
}

// ---- markers ----------------------------------------------------------------

size_t ZchartDoc::insertMarker(double x, const std::string& text, const std::string& label) {
    auto marker = std::make_unique<CMarker>();
    marker->position = x;
    marker->text = text;
    marker->label = label;
    // insert chooses the position and returns the index it used.
    const size_t i = markers.insert(std::move(marker));
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintMarkers);
    return i;
}

bool ZchartDoc::editMarker(size_t i, const CMarker& values) {
    CMarker* m = markers.at(i);
    if (!m) return false;
    m->kind = values.kind;
    m->text = values.text;
    m->label = values.label;
    m->width = values.width;
    m->height = values.height;
    m->pole = values.pole;
    // After a position change the marker is removed and reinserted, so i may no longer refer to it
    // on return.
    if (m->position != values.position) {
        // Keep the list in x order.
        std::unique_ptr<CMarker> moved = std::move(markers.markers[i]);
        markers.markers.erase(markers.markers.begin() + ptrdiff_t(i));
        moved->position = values.position;
        markers.insert(std::move(moved));
    }
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintMarkers);
    return true;
}

// ---- export and import ------------------------------------------------------

std::vector<ExportSource> ZchartDoc::exportSources(Scope scope, bool selectedOnly) const {
    std::vector<ExportSource> sources;
    auto add = [&](const ZRTrace* t) {
        // Traces without a vector are skipped.
        if (t && t->vector) sources.push_back({t, selectedOnly ? selectedRange(*t) : wholeRange(*t)});
    };
    if (scope == Scope::ActiveTrace) {
        add(active());
    } else {
        for (const auto& t : traces.traces) add(t.get());
    }
    return sources;
}

bool ZchartDoc::exportTraces(const std::string& path, Scope scope, bool selectedOnly,
                             const DataExchangeFormat& format, std::string& error) const {
    const std::vector<ExportSource> sources = exportSources(scope, selectedOnly);
    if (sources.empty()) {
        error = ChartText::NoTrace;
        return false;
    }
    return writeExport(path, sources, format, error);
}

bool ZchartDoc::importTraces(ImportOutcome outcome, std::string& error) {
    if (!outcome.error.empty()) {
        error = outcome.error;
        return false;
    }
    for (auto& trace : outcome.traces) {
        // Imported traces are made plain, not ring buffers.
        trace->circular = 0;
        traces.traces.push_back(std::move(trace));
    }
    // The last trace of the list becomes active.
    activeTrace = int(traces.size()) - 1;
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintTraces);
    return true;
}

bool ZchartDoc::fail(const std::string& text) {
    // Always returns false, so a caller can return fail(text) directly.
    prompts().message(text, UserPrompts::Icon::Exclamation);
    return false;
}
