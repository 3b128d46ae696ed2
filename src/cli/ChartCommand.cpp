// orvalis-cli chart export IN.zr1 OUT.txt|.bin [--trace N] [--from X --to X] [format options]
// writes traces in the data exchange format; the format options default to the
// stored "chartdoc" settings and are not written back:
//   --binary 0|1 (else by the extension .bin), --format scientific|fixed|general,
//   --precision P, --col-delimiter tab|comma|semicolon|blank|none,
//   --row-delimiter crlf|cr|lf|column|none, --headers 0|1, --swapbytes 0|1,
//   --x-scaled 0|1, --y-scaled 0|1, --z-scaled 0|1|2.
// orvalis-cli chart import IN OUT.zr1 --type byte|ubyte|short|ushort|int|uint|float|double|text
//   [--skip B] [--block N] [--block-skip K] [--swapbytes 0|1] [--columns C] [--rows R]
//   [--col-delimiter ...] writes a new chart holding the imported traces.

#include "Command.h"

#include "core/charts/ChartDocuments.h"
#include "core/charts/DataExchange.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace {
// Every export option that overrides a field of the stored data exchange format.
const std::vector<std::string> FormatOptions = {"binary",        "format",  "precision", "col-delimiter",
                                                "row-delimiter", "headers", "swapbytes", "x-scaled",
                                                "y-scaled",      "z-scaled"};

// Returns the position of the value in `words`, so the list order defines the codes: "comma" in
// the delimiter list gives 1. Any other value is refused with all the words joined by '|'.
int codeOf(const CliOptions& options, const std::string& name, const std::vector<std::string>& words,
           int fallback) {
    if (!options.has(name)) return fallback;
    const std::string value = options.text(name);
    auto it = std::find(words.begin(), words.end(), value);
    if (it != words.end()) return int(it - words.begin());
    std::string list;
    for (const auto& w : words) list += (list.empty() ? "" : "|") + w;
    throw UsageError("--" + name + " expects " + list);
}

// The integer check refuses fractions, and the range 0..largest is applied to whichever value
// results, given or fallback.
int flagOf(const CliOptions& options, const std::string& name, int fallback, int largest = 1) {
    const int value = options.integer(name, fallback);
    if (value < 0 || value > largest)
        throw UsageError("--" + name + " expects a number from 0 to " + std::to_string(largest));
    return value;
}

// Starts from the stored "chartdoc" format and never writes it back. The output extension then
// sets the binary flag, and an explicit --binary has the last word: "out.bin --binary 0" writes
// text. ends_with is case-sensitive, so ".BIN" keeps the stored setting.
DataExchangeFormat formatFrom(const CliOptions& options, const std::string& out) {
    DataExchangeFormat f = readDataExchangeFormat("chartdoc");
    f.binary = out.ends_with(".bin") ? 1 : out.ends_with(".txt") ? 0 : f.binary;
    f.binary = flagOf(options, "binary", f.binary);
    f.format = codeOf(options, "format", {"scientific", "fixed", "general"}, f.format);
    f.precision = flagOf(options, "precision", f.precision, DataExchangeFormat::MaxPrecision);
    f.colDelimiter =
        codeOf(options, "col-delimiter", {"tab", "comma", "semicolon", "blank", "none"}, f.colDelimiter);
    f.rowDelimiter = codeOf(options, "row-delimiter", {"crlf", "cr", "lf", "column", "none"}, f.rowDelimiter);
    f.headers = flagOf(options, "headers", f.headers);
    f.swapBytes = flagOf(options, "swapbytes", f.swapBytes);
    f.xScaled = flagOf(options, "x-scaled", f.xScaled);
    f.yScaled = flagOf(options, "y-scaled", f.yScaled);
    f.zScaled = flagOf(options, "z-scaled", f.zScaled, 2);
    return f;
}

// Checking for a regular file first gives a plain message for a missing path or a directory. quiet
// must be set before the open.
void openChart(ZchartDoc& doc, const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) throw InputError("cannot open \"" + path + "\"");
    doc.quiet = true;
    if (!doc.OnOpenDocument(path)) throw InputError("cannot read the chart \"" + path + "\"");
}

nlohmann::json runExport(const CliArgs& args) {
    std::vector<std::string> known = FormatOptions;
    known.insert(known.end(), {"trace", "from", "to"});
    // The subcommand word "export" counts as the first of the three positional arguments, so IN
    // and OUT are at indices 1 and 2.
    CliOptions options(args, 3, known);
    const std::string& in = options.positional()[1];
    const std::string& out = options.positional()[2];
    if (options.has("from") != options.has("to")) throw UsageError("--from and --to go together");
    // Bounds of ±max accept every finite value but refuse NaN or an infinity.
    constexpr double Huge = std::numeric_limits<double>::max();
    const double from = options.number("from", 0, -Huge, Huge), to = options.number("to", 0, -Huge, Huge);
    CReviewDoc doc;
    openChart(doc, in);
    if (doc.traceCount() == 0) throw InputError("the chart holds no traces");
    const DataExchangeFormat format = formatFrom(options, out);
    ZchartDoc::Scope scope = ZchartDoc::Scope::AllTraces;
    // An index from 0 to traceCount-1 makes that trace active and narrows the export to it.
    if (options.has("trace")) {
        const int index = options.integer("trace", 0);
        if (index < 0 || size_t(index) >= doc.traceCount())
            throw UsageError("--trace expects a trace index from 0 to " +
                             std::to_string(doc.traceCount() - 1));
        doc.activeTrace = index;
        scope = ZchartDoc::Scope::ActiveTrace;
    }
    // The range is stored as given; the second argument of exportSources asks for the selection
    // only when one was set.
    if (options.has("from")) doc.selection = {{from, to}};

    const std::vector<ExportSource> sources = doc.exportSources(scope, doc.selection.has_value());
    std::string error;
    if (!writeExport(out, sources, format, error)) throw InputError(error);
    nlohmann::json traces = nlohmann::json::array();
    // The longest exported trace gives the row count: traces of 100 and 250 samples give 250.
    size_t rows = 0;
    for (const ExportSource& s : sources) {
        traces.push_back({{"name", s.trace->name}, {"first", s.range.first}, {"samples", s.range.count()}});
        rows = std::max<size_t>(rows, s.range.count());
    }
    // The error_code overload never throws; if the size cannot be read it yields
    // static_cast<uintmax_t>(-1).
    std::error_code ec;
    return {{"file", out},
            {"binary", format.binary != 0},
            {"numberFormat", format.numberFormat()},
            {"rows", rows},
            {"bytes", std::filesystem::file_size(out, ec)},
            {"traces", traces}};
}

nlohmann::json runImport(const CliArgs& args) {
    CliOptions options(
        args, 3, {"type", "skip", "block", "block-skip", "swapbytes", "columns", "rows", "col-delimiter"});
    const std::string& in = options.positional()[1];
    const std::string& out = options.positional()[2];
    static const std::vector<std::string> types = {"byte", "ubyte", "short",  "ushort", "int",
                                                   "uint", "float", "double", "text"};
    if (!options.has("type")) throw UsageError("--type is needed");
    // --type was required just above, so the fallback 0 is never used.
    const int type = codeOf(options, "type", types, 0);
    const DataExchangeFormat stored = readDataExchangeFormat("chartdoc");
    ImportOutcome outcome;
    if (types[size_t(type)] == "text") {
        TextImport s;
        s.columns = options.integer("columns", 1, 1, TextImport::MaxColumns);
        s.rows = uint32_t(options.integer("rows", 0, 0, std::numeric_limits<int>::max()));
        s.colDelimiter = codeOf(options, "col-delimiter", {"tab", "comma", "semicolon", "blank", "none"},
                                stored.colDelimiter);
        outcome = importText(in, s);
    } else {
        BinaryImport s;
        // Binary type codes start at 1 in the order of `types`: "byte" gives 1 and "double" gives
        // 8.
        s.typeCode = type + 1;
        // --skip is read as a double so that it can exceed the int range up to 1e15 bytes. The
        // negated test also refuses NaN, and the floor test refuses fractions.
        const double skip = options.number("skip", 0);
        if (!(skip >= 0 && skip <= 1e15) || skip != std::floor(skip))
            throw UsageError("--skip expects a whole number of bytes");
        s.skipHeader = uint64_t(skip);
        const int block = options.integer("block", 0), blockSkip = options.integer("block-skip", 0);
        if (block < 0 || blockSkip < 0) throw UsageError("--block and --block-skip expect 0 or more");
        s.blockSize = uint32_t(block);
        s.blockSkip = uint32_t(blockSkip);
        s.swapBytes = flagOf(options, "swapbytes", stored.swapBytes) != 0;
        outcome = importBinary(in, s);
    }
    // A new quiet document receives the imported traces and is saved to OUT. The JSON then lists
    // what the saved document holds.
    CReviewDoc doc;
    doc.quiet = true;
    doc.OnNewDocument();
    std::string error;
    if (!doc.importTraces(std::move(outcome), error)) throw InputError(error);
    if (!doc.OnSaveDocument(out)) throw InputError("cannot write \"" + out + "\"");
    nlohmann::json traces = nlohmann::json::array();
    for (size_t i = 0; i < doc.traceCount(); ++i)
        traces.push_back({{"name", doc.trace(i)->name},
                          {"dataType", doc.trace(i)->vector->classInfo().name},
                          {"samples", doc.trace(i)->size()}});
    return {{"file", out}, {"traces", traces}};
}

// The whole argument list, subcommand word included, goes on to the handler.
nlohmann::json runChart(const CliArgs& args) {
    if (args.empty()) throw UsageError("expected export or import");
    if (args[0] == "export") return runExport(args);
    if (args[0] == "import") return runImport(args);
    throw UsageError("unknown chart command \"" + args[0] + "\"");
}

const CliCommand chartCommand{
    "chart",
    "chart export IN.zr1 OUT.txt|OUT.bin [--trace N] [--from X --to X] [--binary 0|1] "
    "[--format scientific|fixed|general] [--precision P] [--col-delimiter "
    "tab|comma|semicolon|blank|none] [--row-delimiter crlf|cr|lf|column|none] "
    "[--headers 0|1] [--swapbytes 0|1] [--x-scaled 0|1] [--y-scaled 0|1] [--z-scaled 0|1|2]\n"
    "       orvalis-cli chart import IN OUT.zr1 --type "
    "byte|ubyte|short|ushort|int|uint|float|double|text [--skip B] [--block N] "
    "[--block-skip K] [--swapbytes 0|1] [--columns C] [--rows R] [--col-delimiter ...]",
    runChart};
} // namespace
