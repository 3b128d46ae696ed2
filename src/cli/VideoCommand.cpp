// Videos in the command-line tool: `info VIDEO.dcs` and `video IN OP ... --save
// OUT.dcs`, which runs one frame-wide command over a range the way the desktop
// program runs it, step by step, and saves the result as a video document.

#include "Command.h"
#include "DocumentJson.h"
#include "FilterOptions.h"
#include "MovieCli.h"

#include "core/dynamic/VideoOpen.h"
#include "core/dynamic/VideoRuns.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"

#include <cctype>
#include <filesystem>

namespace {
// Backs two command-line entries: an info handler that opens a .dcs video document and reports it
// as JSON, and the `video` command, which opens a video, builds one MovieRun from the operation
// name, drives it through start, step until false, then finish, and saves the document as .dcs.
// Both read the document's DefaultPrompts messages, when the prompts are of that kind, to turn a
// failed open, run or save into an error text. The video JSON extends the image record's JSON with
// the video fields, the frame pairs and the movie.
nlohmann::json videoJson(CDidoRedDoc& doc) {
    nlohmann::json j = imageDocJson(doc);
    j["kind"] = "video document";
    // The image record's own version is copied to imageRecordVersion before version is overwritten
    // with the video version read, so the order of these two lines matters.
    j["imageRecordVersion"] = j["version"];
    j["version"] = doc.videoVersionRead;
    nlohmann::json pairs = nlohmann::json::array();
    for (const VideoPair& p : doc.pairs) pairs.push_back({p.a, p.b});
    j["playbackInterval"] = doc.playbackInterval;
    j["framesToRecord"] = doc.framesToRecord;
    j["skipFrames"] = doc.skipFrames;
    j["spareValue"] = doc.spareValue;
    j["moviePath"] = doc.moviePath;
    j["fps"] = doc.fps;
    j["resultsPath"] = doc.resultsPath;
    j["flyingSpot"] = doc.flyingSpot;
    j["pairs"] = pairs;
    // The current frame is taken before movieJson and selected again after it, so describing the
    // movie leaves the document on the frame it was on; without frames, movie is null and nothing
    // is selected.
    const int current = doc.currentFrame();
    j["movie"] = doc.hasFrames() ? movieJson(*doc.movie) : nlohmann::json(nullptr);
    if (doc.hasFrames()) doc.selectFrame(current);
    return j;
}

nlohmann::json describeVideo(const std::string& path) {
    // Checked first, so a missing path gives a plain cannot-open error rather than whatever the
    // document would report.
    if (!std::filesystem::is_regular_file(path)) throw InputError("cannot open \"" + path + "\"");
    CDidoRedDoc doc;
    doc.quiet = true;
    doc.OnNewDocument();
    // Messages are cleared after OnNewDocument, so the first message left after OnOpenDocument
    // comes from the open and becomes the error; with other prompts, or no message, a generic text
    // is used.
    auto* said = dynamic_cast<DefaultPrompts*>(&doc.prompts());
    if (said) said->messages.clear();
    if (!doc.OnOpenDocument(path))
        throw InputError(said && !said->messages.empty() ? said->messages.front()
                                                         : "not a video document: \"" + path + "\"");
    nlohmann::json j = videoJson(doc);
    // A record that names a movie but yields no frames is still described, with movieError added
    // instead of failing.
    if (!doc.hasFrames() && !doc.moviePath.empty()) j["movieError"] = "the movie cannot be found or read";
    return j;
}

// Registers describeVideo for the .dcs extension.
const InfoHandler videoInfo{{".dcs"}, describeVideo};

std::string lower(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Maps the operation name to a run; `argument` receives the picture path for subtract-image. Names
// outside the special cases are looked up in the filter table, and binning is refused because it
// works on single pictures.
std::unique_ptr<MovieRun> makeRun(CDidoRedDoc& doc, const std::string& op, const CliOptions& options,
                                  std::string& argument) {
    if (op == "subtract-image") {
        argument = options.positional()[2];
        if (!std::filesystem::is_regular_file(argument)) throw InputError("cannot open \"" + argument + "\"");
        return doc.subtractImageRun(argument);
    }
    if (op == "subtract-trace") return doc.subtractTraceRun();
    if (op == "square-diff") return doc.squareDifferencesRun(false);
    if (op == "colour-planes") return doc.colourPlanesRun();
    if (op == "square-diff-current") {
        // --frame defaults to 0 and must lie in 0..frameCount-1; that frame is made current before
        // the run is built.
        doc.selectFrame(options.integer("frame", 0, 0, doc.frameCount() - 1));
        return doc.squareDifferencesRun(true);
    }
    if (op == "delete-selected" || op == "delete-nonselected") {
        // rangeSelected depends on setRange, which runVideo calls before makeRun with --first and
        // --last.
        if (!doc.rangeSelected()) throw UsageError(op + " needs --first and --last");
        return doc.deleteFramesRunUnasked(op == "delete-selected");
    }
    if (op == "remove-dust") {
        if (!doc.hasRoi()) throw UsageError("remove-dust needs --roi");
        return doc.removeDustRun();
    }
    const FilterCommandInfo* info = findFilterCommand(op);
    if (!info) throw UsageError("unknown operation \"" + op + "\"");
    if (info->command == FilterCommand::Bin) throw UsageError(op + " works on single pictures only");
    loadRgbWeights();
    loadDisplayLevels();
    return doc.filterRun(info->command, filterParametersFrom(options, info->command));
}

nlohmann::json runVideo(const CliArgs& args) {
    // IN OP, and the picture file of subtract-image.
    const size_t positional = args.size() > 1 && lower(args[1]) == "subtract-image" ? 3 : 2;
    CliOptions options(args, positional,
                       {"first", "last", "save", "frame", "window", "sigma", "level", "gain", "offset",
                        "kernel", "factor", "roi"});
    // Absolute paths: the record names its movie, wherever the tool ran.
    const std::string in = std::filesystem::absolute(options.positional()[0]).lexically_normal().string();
    const std::string op = lower(options.positional()[1]);
    const std::string out = options.has("save")
                                ? std::filesystem::absolute(options.text("save")).lexically_normal().string()
                                : "";
    // The extension test ignores case: OUT.DCS passes, OUT.mve is refused, and a missing --save
    // leaves out empty, which fails the same way.
    if (out.empty() || lower(std::filesystem::path(out).extension().string()) != ".dcs")
        throw UsageError("--save OUT.dcs is required");
    std::string error;
    std::unique_ptr<CDidoRedDoc> doc = openVideoDocument(in, error);
    if (!doc) throw InputError(error);
    const int count = doc->frameCount();
    // -1 means unset; --first may reach count-1 and --last count. With 10 frames, --first 2 --last
    // 2 is refused and --first 2 --last 10 is accepted.
    const int first = options.integer("first", -1, -1, count - 1);
    const int last = options.integer("last", -1, -1, count);
    if (first >= 0 && last >= 0 && last <= first) throw UsageError("--last must lie above --first");
    doc->setRange(first, last);
    if (options.has("roi")) {
        const ImageRect roi = roiOption(options);
        doc->setRoi({roi.left, roi.top, roi.right, roi.bottom});
    }
    std::string argument;
    std::unique_ptr<MovieRun> run = makeRun(*doc, op, options, argument);
    // The history length before the run; the text the run appends is cut out afterwards as
    // processedLine.
    const size_t historyBefore = doc->history.size();
    bool ok = false;
    // A run that fails to start is still given finish, but ok stays false and the command fails.
    if (run && run->start()) {
        while (run->step()) {
        }
        ok = run->finish();
    } else if (run) {
        run->finish();
    }
    // The last message is attached to the error as the likeliest cause.
    auto* said = dynamic_cast<DefaultPrompts*>(&doc->prompts());
    if (!ok)
        throw InputError("\"" + op + "\" did not run on \"" + in + "\"" +
                         (said && !said->messages.empty() ? ": " + said->messages.back() : std::string()));
    const std::string processedLine = doc->history.substr(historyBefore);
    if (!doc->OnSaveDocument(out))
        throw InputError("cannot save \"" + out + "\"" +
                         (said && !said->messages.empty() ? ": " + said->messages.back() : std::string()));
    return {{"input", in},
            {"op", op},
            {"output", doc->GetPathName()},
            {"moviePath", doc->moviePath},
            {"frames", doc->frameCount()},
            {"history", processedLine}};
}

// The usage text joins the shared filter options between the fixed arguments and the list of
// operations.
const CliCommand videoCommand{
    "video",
    "video IN.dcs|IN.mve|IN.avi OP [FILE] [--first N] [--last M] [--frame N] "
    "--save OUT.dcs " +
        std::string(FilterOptionsUsage) +
        "  (OP: a filter name, subtract-image FILE, subtract-trace, square-diff, "
        "square-diff-current, colour-planes, delete-selected, delete-nonselected, remove-dust)",
    runVideo};
} // namespace
