// The analyses of the chart's trace commands and the commands that ask first.

#include "core/analysis/document/ZBasicDoc.h"
#include "core/charts/ChartResults.h"
#include "core/charts/ImageTraces.h"
#include "core/charts/TraceAnalysis.h"
#include "core/charts/TraceSpectrum.h"
#include "core/charts/ZchartDoc.h"
#include "core/image/CZRimage.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {
// The active trace when it has one-dimensional samples; sets the reason otherwise.
ZRTrace* oneDimensional(ZRTrace* trace, std::string& error) {
    // A trace without a sample vector counts as no trace and gets the same message as a null one.
    if (!trace || !trace->vector) {
        error = ChartText::NoTrace;
        return nullptr;
    }
    if (!isOneDimensional(*trace)) {
        error = ChartText::NeedsOneDimension;
        return nullptr;
    }
    return trace;
}

// Formats printf-style into a 512-character buffer, so longer text is cut off by snprintf; the
// pattern's conversions must match the types of the values passed.
std::string format(const char* pattern, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}
} // namespace

// ---- analyses ---------------------------------------------------------------

bool ZchartDoc::differentiateActive(std::string& error) {
    // Each analysis below appends its result as a new trace. A null result from differentiateTrace
    // is reported as having too few samples.
    ZRTrace* t = oneDimensional(active(), error);
    if (!t) return false;
    std::unique_ptr<ZRTrace> d = differentiateTrace(*t);
    if (!d) {
        error = "A trace needs at least two samples to differentiate.";
        return false;
    }
    // addTrace returns the new trace's index, and that index becomes the active trace so the views
    // show the result.
    activeTrace = int(addTrace(std::move(d)));
    return true;
}

bool ZchartDoc::smoothActive(int window, std::string& error) {
    ZRTrace* t = oneDimensional(active(), error);
    if (!t) return false;
    // A zero or negative window is refused here, before smoothTrace sees it.
    if (window < 1) {
        error = "The smoothing window must be at least 1 sample.";
        return false;
    }
    std::unique_ptr<ZRTrace> smoothed = smoothTrace(*t, window);
    // smoothTrace gives null for a trace with no samples, which is reported rather than added.
    if (!smoothed) {
        error = "The trace has no samples to smooth.";
        return false;
    }
    activeTrace = int(addTrace(std::move(smoothed)));
    return true;
}

bool ZchartDoc::lowPassActive(double cutoff, std::string& error) {
    ZRTrace* t = oneDimensional(active(), error);
    if (!t) return false;
    // lowPassTrace checks the cut-off itself and puts its reason in the outcome, which is passed
    // on unchanged.
    FilterOutcome outcome = lowPassTrace(*t, cutoff);
    if (!outcome.trace) {
        error = outcome.error;
        return false;
    }
    activeTrace = int(addTrace(std::move(outcome.trace)));
    return true;
}

bool ZchartDoc::spectrumOfActive(std::string& error) {
    ZRTrace* t = oneDimensional(active(), error);
    if (!t) return false;
    // The spectrum covers only the samples inside the selected x range, or every sample when there
    // is no selection.
    SpectrumOutcome outcome = powerSpectrum(*t, selectedRange(*t));
    if (!outcome.trace) {
        error = outcome.error;
        return false;
    }
    activeTrace = int(addTrace(std::move(outcome.trace)));
    return true;
}

std::string ZchartDoc::averageOfSelectionText() {
    std::string error;
    ZRTrace* t = oneDimensional(active(), error);
    if (!t) return error;
    // traceStats gives nothing when the range holds no samples, so an empty selection yields a
    // message instead of figures.
    const std::optional<TraceStats> s = traceStats(*t, selectedRange(*t));
    if (!s) return "There are no samples in the selection.";
    // For example, a trace "T" in mV averaging 2.5 over x 0 to 10 reads "Average of T from x=0 to
    // 10: 2.5 mV (sd ..., n samples)".
    return format("Average of %s from x=%.4g to %.4g: %.6g %s (sd %.6g, %u samples)", t->name.c_str(),
                  s->xFrom, s->xTo, s->mean, t->yUnits.c_str(), s->sd, s->count);
}

std::string ZchartDoc::goldenSearchText() {
    // The search runs over the first trace.
    ZRTrace* first = trace(0);
    // An empty first trace gets the same message as no trace at all.
    if (!first || first->size() == 0) return ChartText::NoTrace;
    if (!isOneDimensional(*first)) return ChartText::NeedsOneDimension;
    const GoldenSearchResult r = goldenSearchTrace(*first);
    return format(ChartText::GoldenResult, r.position, r.value, r.evaluations);
}

// ---- commands that ask ------------------------------------------------------

bool ZchartDoc::OnClearTraces() {
    // With nothing to clear the question is not asked.
    if (traces.size() == 0) return false;
    // The default answer is No, so anything but an explicit Yes leaves the traces untouched.
    if (prompts().question(ChartText::ClearAll, false, UserPrompts::Answer::No) != UserPrompts::Answer::Yes)
        return false;
    clearTraces();
    return true;
}

bool ZchartDoc::OnDelete() {
    ZRTrace* t = active();
    if (!t) return false;
    // With a selection, only the samples in that x range are zeroed and the trace stays; without
    // one, the whole active trace is deleted.
    const char* question = selection ? ChartText::DeleteSelected : ChartText::DeleteTrace;
    if (prompts().question(ChartText::withTraceName(question, t->name), false, UserPrompts::Answer::No) !=
        UserPrompts::Answer::Yes)
        return false;
    return selection ? zeroSelection() : deleteActiveTrace();
}

std::optional<std::string> ZchartDoc::OnCut() {
    ZRTrace* t = active();
    if (!t) return std::nullopt;
    const char* question = selection ? ChartText::CutSelected : ChartText::CutTrace;
    if (prompts().question(ChartText::withTraceName(question, t->name), false, UserPrompts::Answer::No) !=
        UserPrompts::Answer::Yes)
        return std::nullopt;
    // The text is taken before the samples are zeroed or the trace deleted, because afterwards
    // they are gone.
    std::string text = clipboardText();
    // When the removal fails, the caller gets nothing to place on the clipboard.
    if (!(selection ? zeroSelection() : deleteActiveTrace())) return std::nullopt;
    return text;
}

bool ZchartDoc::OnDifferentiate() {
    std::string error;
    // fail shows the error and returns false, so the result is true only when the new trace was
    // added.
    return differentiateActive(error) || fail(error);
}

bool ZchartDoc::OnGoldenSearch() {
    prompts().message(goldenSearchText(), UserPrompts::Icon::Information);
    // The message is shown in every case, and the result only says whether a first trace exists.
    return trace(0) != nullptr;
}

bool ZchartDoc::OnSmoothing() {
    std::string error;
    if (!oneDimensional(active(), error)) return fail(error);
    std::optional<double> window =
        prompts().askNumber("Simple smoothing", "Samples to average (odd):", double(smoothingWindow));
    if (!window) return false;
    // The negated test also refuses NaN. int() truncates, so 4.7 becomes a window of 4.
    if (!(*window >= 1 && *window <= 1e6)) return fail("The smoothing window must be at least 1 sample.");
    // The window is remembered before smoothing, so the next prompt proposes it even if smoothing
    // fails.
    smoothingWindow = int(*window);
    return smoothActive(smoothingWindow, error) || fail(error);
}

bool ZchartDoc::OnFirFilter() {
    std::string error;
    ZRTrace* t = oneDimensional(active(), error);
    if (!t) return fail(error);
    // The rate is samples per x unit. A zero or negative step falls back to 1.
    const double rate = t->xStep > 0 ? 1.0 / t->xStep : 1.0;
    // The last cut-off is proposed only while it lies below half the rate; otherwise a tenth of
    // the rate is proposed. With xStep 0.01, rate 100 and no earlier cut-off, 10 is proposed.
    const double proposed = lowPassCutoff > 0 && lowPassCutoff < rate / 2 ? lowPassCutoff : rate / 10;
    std::optional<double> cutoff = prompts().askNumber(
        "FIR filter",
        "Low-pass cut-off (cycles per " + (t->xUnits.empty() ? std::string("sample") : t->xUnits) + "):",
        proposed);
    if (!cutoff) return false;
    if (!lowPassActive(*cutoff, error)) return fail(error);
    // Only a cut-off that produced a filtered trace is remembered.
    lowPassCutoff = *cutoff;
    return true;
}

bool ZchartDoc::OnAverageOfSelection() {
    prompts().message(averageOfSelectionText(), UserPrompts::Icon::Information);
    // As with the golden search, the message appears whatever happens, and the result only reports
    // whether there was an active trace.
    return active() != nullptr;
}

bool ZchartDoc::OnPsdProfile() {
    std::string error;
    return spectrumOfActive(error) || fail(error);
}

bool ZchartDoc::OnChartResults(CResultDoc& table) {
    std::string error;
    ZRTrace* t = oneDimensional(active(), error);
    if (!t) return fail(error);
    // These are the same selection statistics as the average, appended to the table together with
    // this document's title.
    const std::optional<TraceStats> s = traceStats(*t, selectedRange(*t));
    if (!s) return fail("There are no samples in the selection.");
    appendChartResults(table, GetTitle(), *t, *s);
    return true;
}

std::unique_ptr<ZBasicDoc> ZchartDoc::OnCreateImage() {
    ZRTrace* t = active();
    if (!t || !t->vector) {
        fail(ChartText::NoTrace);
        return nullptr;
    }
    // A width of 1 is a one-dimensional trace, which cannot make an image.
    if (t->vector->width() < 2) {
        fail(ChartText::NeedsTwoDimensions);
        return nullptr;
    }
    std::unique_ptr<CZRimage> image = imageOfTrace(*t);
    // A null image from imageOfTrace is reported as low memory.
    if (!image) {
        fail(LowMemoryMessage);
        return nullptr;
    }
    auto doc = std::make_unique<ZBasicDoc>();
    // The new document shares this document's application state and quiet switch.
    doc->setAppState(&state());
    doc->quiet = quiet;
    // It is set up as a new document first. Image, change flag, history and title are set
    // afterwards.
    doc->OnNewDocument();
    doc->image = std::move(image);
    doc->imageChanged = 1;
    doc->history = "image of " + t->name + " in " + GetTitle() + "\r\n";
    std::string title = "image of " + t->name;
    // Spaces become hyphens: trace "left edge" gives the title "image-of-left-edge".
    std::replace(title.begin(), title.end(), ' ', '-');
    doc->SetTitle(title);
    // It is marked modified because it has never been saved.
    doc->SetModifiedFlag(true);
    return doc;
}

bool ZchartDoc::OnExport() {
    if (!active()) return fail(ChartText::NoTrace);
    // Choice 0 means the active trace only; any other choice means all traces.
    std::optional<int> scope = prompts().choose(ChartText::ActionTitle, "Export which traces?",
                                                {"&Active trace only", "A&ll traces"}, 0);
    if (!scope) return false;
    bool selectedOnly = false;
    // The samples question is asked only when a selection exists; otherwise every sample is
    // exported.
    if (selection) {
        std::optional<int> area = prompts().choose(ChartText::ActionTitle, "Export which samples?",
                                                   {"&Selected area only", "&All"}, 0);
        if (!area) return false;
        selectedOnly = *area == 0;
    }
    DataExchangeFormat& format = exchangeSettings().get();
    std::optional<int> kind = prompts().choose("Export format", "Write the samples as", {"&Binary", "&Text"},
                                               format.binary ? 0 : 1);
    if (!kind) return false;
    // The choice is written into the shared exchange settings at once, but those are stored only
    // after a successful export.
    format.binary = *kind == 0 ? 1 : 0;
    // The proposal is the document's path, or its title when unsaved, with a new extension:
    // "scan.zr1" becomes "scan.bin" for binary.
    std::string proposed = std::filesystem::path(GetPathName().empty() ? GetTitle() : GetPathName())
                               .replace_extension(format.binary ? ".bin" : ".txt")
                               .string();
    std::optional<std::string> path = prompts().chooseSaveFile("Export", ChartText::ExportFilter, proposed);
    if (!path) return false;
    std::string error;
    if (!exportTraces(*path, *scope == 0 ? Scope::ActiveTrace : Scope::AllTraces, selectedOnly, format,
                      error))
        return fail(error);
    exchangeSettings().store();
    return true;
}

bool ZchartDoc::OnImport() {
    std::optional<std::string> path = prompts().chooseOpenFile("Import", ChartText::ExportFilter, {});
    if (!path) return false;
    DataExchangeFormat& format = exchangeSettings().get();
    const std::string ext = std::filesystem::path(*path).extension().string();
    // ".bin" always means binary and ".txt" always means text. Any other extension, such as
    // ".dat", follows the saved format.
    const bool binary = ext == ".bin" || (ext != ".txt" && format.binary);
    ImportOutcome outcome;
    if (binary) {
        std::vector<std::string> types;
        // The type codes run from 1 to 8, and the list index is the code minus one.
        for (int code = 1; code <= 8; ++code) types.push_back(dataTypeName(code));
        std::optional<int> type =
            prompts().choose("Data Type", "The values are", types, binaryImport.typeCode - 1);
        if (!type) return false;
        // Answers go into a copy, so the remembered binary settings change only once every answer
        // is valid.
        BinaryImport s = binaryImport;
        s.typeCode = *type + 1;
        std::optional<double> header =
            prompts().askNumber("Import Data", "Skip Header (bytes):", double(s.skipHeader));
        if (!header) return false;
        std::optional<double> block =
            prompts().askNumber("Import Data", "Block size (points, 0 for none):", s.blockSize);
        if (!block) return false;
        std::optional<double> skip = prompts().askNumber("Import Data", "Block skip (bytes):", s.blockSkip);
        if (!skip) return false;
        // A value must be a non-negative whole number no larger than its limit; NaN fails each
        // comparison.
        auto whole = [](double v, double limit) { return v >= 0 && v <= limit && v == std::floor(v); };
        if (!whole(*header, 1e15) || !whole(*block, UINT32_MAX) || !whole(*skip, UINT32_MAX))
            return fail("Header, block size and block skip must be whole numbers of 0 or more.");
        s.skipHeader = uint64_t(*header);
        s.blockSize = uint32_t(*block);
        s.blockSkip = uint32_t(*skip);
        // Byte order is not asked; it comes from the exchange settings.
        s.swapBytes = format.swapBytes != 0;
        binaryImport = s;
        outcome = importBinary(*path, s);
    } else {
        std::optional<double> columns =
            prompts().askNumber("Import Data", "Number of columns:", textImport.columns);
        if (!columns) return false;
        std::optional<double> rows =
            prompts().askNumber("Import Data", "Number of rows (0 for all):", textImport.rows);
        if (!rows) return false;
        // Columns must be between 1 and MaxColumns, and rows from 0 to UINT32_MAX; the negated
        // tests also refuse NaN.
        if (!(*columns >= 1 && *columns <= TextImport::MaxColumns) || !(*rows >= 0 && *rows <= UINT32_MAX))
            return fail("The numbers of columns and rows are out of range.");
        textImport.columns = int(*columns);
        textImport.rows = uint32_t(*rows);
        textImport.colDelimiter = format.colDelimiter;
        outcome = importText(*path, textImport);
    }
    std::string error;
    // A failed read reaches importTraces inside the outcome, which gives the reason shown.
    return importTraces(std::move(outcome), error) || fail(error);
}
