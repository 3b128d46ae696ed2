// orvalis-cli amc IN.dcs|IN.mve|IN.avi [--engine whole|regions|block] [--base auto|previous|first]
//     [--first N] [--last M] [--threshold T] [--regions "L,T,R,B,FRAME;..."] [--save OUT.dcs|OUT.avi]
// runs the automatic movement correction over frames first..last-1 with the
// default settings (the options change them) and prints
//   "frames"   the movie's frame count
//   "engine"   the engine that ran ("regions" falls back to "whole" without regions)
//   "offsets"  every frame's header offsets [x, y] after the run: placing frame
//              i at its offset lays it over the base
//   "failed"   frames whose last alignment failed
//   "rebases"  frames the base moved to, in order
//   "log"      the run's log file beside the movie
// The regions engine takes the rectangles of the document's "amc" list (each on
// the frame its label names) and those of --regions. --threshold turns the
// automatic threshold off. --save writes the video document with the new
// offsets (.dcs), or the corrected video: an uncompressed AVI with every frame
// placed at its offsets.

#include "Command.h"

#include "core/dynamic/Amc.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/VideoOpen.h"
#include "core/movie/CZRMovie.h"
#include "core/shell/NumberText.h"
#include "core/shell/UserPrompts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace {
const char* const EngineNames[3] = {"whole", "regions", "block"};
const char* const BaseNames[3] = {"auto", "previous", "first"};

int pick(const CliOptions& options, const std::string& name, const char* const (&names)[3], int fallback) {
    if (!options.has(name)) return fallback;
    const std::string value = options.text(name);
    for (int i = 0; i < 3; ++i)
        if (value == names[i]) return i;
    throw UsageError("--" + name + " expects " + names[0] + ", " + names[1] + " or " + names[2]);
}

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::vector<AmcRegion> parseRegions(const std::string& text) {
    std::vector<AmcRegion> regions;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ';')) {
        if (item.empty()) continue;
        std::vector<int> values;
        std::stringstream fields(item);
        std::string field;
        while (std::getline(fields, field, ',')) {
            const std::optional<double> v = wholeNumber(field);
            if (!v || *v != std::trunc(*v) || std::abs(*v) > 1e6)
                throw UsageError("--regions expects whole numbers L,T,R,B,FRAME separated by ';'");
            values.push_back(int(*v));
        }
        if (values.size() != 5) throw UsageError("--regions expects L,T,R,B,FRAME for each region");
        regions.push_back({values[0], values[1], values[2], values[3], values[4]});
    }
    return regions;
}

nlohmann::json runAmc(const CliArgs& args) {
    CliOptions options(args, 1, {"engine", "base", "first", "last", "threshold", "regions", "save"});
    const std::string& in = options.positional()[0];
    if (!isVideoFileName(in)) throw UsageError("amc reads a video document (.dcs) or a .mve or .avi movie");
    const int engine = pick(options, "engine", EngineNames, AmcEngine::Whole);
    const int reference = pick(options, "base", BaseNames, AmcReference::Auto);
    const bool threshold = options.has("threshold");
    const double thresholdValue = options.number("threshold", 15, 0, 255);
    const std::string save = options.text("save");
    if (!save.empty() && lowerExtension(save) != ".avi" && lowerExtension(save) != ".dcs")
        throw UsageError("--save writes a video document (.dcs) or the corrected video (.avi)");

    std::string error;
    std::unique_ptr<CDidoRedDoc> doc = openVideoDocument(in, error);
    if (!doc) throw InputError(error);
    CZRMovie& movie = *doc->movie;
    const int first = options.integer("first", -1, -1, 1000000);
    const int last = options.integer("last", -1, -1, 1000000);
    doc->setRange(first, last);
    std::vector<AmcRegion> extra = parseRegions(options.text("regions"));
    for (const AmcRegion& r : extra)
        if (r.frame < 0 || r.frame >= movie.count)
            throw InputError("the region of frame " + std::to_string(r.frame) +
                             " names no frame of the movie");

    doc->selectFrame(0);
    doc->amc.newRgnOld = engine;
    doc->amc.basemethod = reference;
    if (threshold) {
        doc->amc.threshold = thresholdValue;
        doc->amc.autothreshold = false;
    }
    std::unique_ptr<AmcRun> run = doc->amcRun(false);
    auto* said = dynamic_cast<DefaultPrompts*>(&doc->prompts());
    if (!run) throw InputError(said && !said->messages.empty() ? said->messages.back() : "cannot run");
    run->addRegions(extra);
    if (!run->start()) throw InputError(run->error());
    while (run->step()) {
    }
    const std::vector<uint8_t> failedFrames = doc->amc.frameFailed;
    const std::vector<int> rebases = doc->amc.rebases;
    doc->amcFinish(*run);

    nlohmann::json offsets = nlohmann::json::array(), failed = nlohmann::json::array();
    for (int i = 0; i < movie.count; ++i) {
        const FrameHeader h = movie.frameHeader(i);
        offsets.push_back({h.known() ? h.x : 0, h.known() ? h.y : 0});
        if (size_t(i) < failedFrames.size() && failedFrames[size_t(i)]) failed.push_back(i);
    }
    nlohmann::json result = {{"frames", movie.count}, {"engine", EngineNames[run->engine()]},
                             {"offsets", offsets},    {"failed", failed},
                             {"rebases", rebases},    {"log", amcLogPath(movie)}};
    if (lowerExtension(save) == ".avi") {
        std::string status;
        const double fps = movie.scale > 0 && movie.rate > 0 ? double(movie.rate) / movie.scale : 30.0;
        if (!movie.saveAVI(save, status, std::max(1, int(std::lround(fps))), 1, 0, movie.count, false))
            throw InputError("cannot write the AVI \"" + save + "\": " + status);
        result["saved"] = save;
    } else if (!save.empty()) {
        if (!doc->OnSaveDocument(save))
            throw InputError(
                "cannot save \"" + save + "\"" +
                (said && !said->messages.empty() ? ": " + said->messages.back() : std::string()));
        result["saved"] = doc->GetPathName();
    }
    return result;
}

const CliCommand amcCommand{
    "amc",
    "amc IN.dcs|IN.mve|IN.avi [--engine whole|regions|block] [--base auto|previous|first] "
    "[--first N] [--last M] [--threshold T] [--regions \"L,T,R,B,FRAME;...\"] "
    "[--save OUT.dcs|OUT.avi]",
    runAmc};
} // namespace
