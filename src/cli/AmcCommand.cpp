// orvalis-cli amc IN.mve|IN.avi [--engine whole|regions|block] [--base auto|previous|first]
//     [--first N] [--last M] [--threshold T] [--regions "L,T,R,B,FRAME;..."] [--save OUT.avi]
// runs the automatic movement correction over frames first..last-1 with the
// default settings (the options change them) and prints
//   "frames"   the movie's frame count
//   "engine"   the engine that ran ("regions" falls back to "whole" without regions)
//   "offsets"  every frame's header offsets [x, y] after the run: placing frame
//              i at its offset lays it over the base
//   "failed"   frames whose last alignment failed
//   "rebases"  frames the base moved to, in order
//   "log"      the run's log file beside the movie
// --threshold turns the automatic threshold off. --save writes the corrected
// video: an uncompressed AVI with every frame placed at its offsets.

#include "Command.h"

#include "core/dynamic/Amc.h"
#include "core/movie/CZRMovie.h"
#include "core/shell/NumberText.h"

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
    const std::string ext = lowerExtension(in);
    if (ext != ".mve" && ext != ".avi") throw UsageError("amc reads a .mve or .avi movie");
    AmcSettings settings;
    settings.newRgnOld = pick(options, "engine", EngineNames, AmcEngine::Whole);
    settings.basemethod = pick(options, "base", BaseNames, AmcReference::Auto);
    if (options.has("threshold")) {
        settings.threshold = options.number("threshold", 15, 0, 255);
        settings.autothreshold = false;
    }
    const std::string save = options.text("save");
    if (!save.empty() && lowerExtension(save) != ".avi") throw UsageError("--save writes an .avi file");

    CZRMovie movie;
    if (!std::filesystem::is_regular_file(in)) throw InputError("cannot open \"" + in + "\"");
    if (!movie.open(in))
        throw InputError(movie.errorText().empty() ? "cannot read the movie \"" + in + "\""
                                                   : movie.errorText());
    const int first = options.integer("first", 0, -1, 1000000);
    const int last = options.integer("last", -1, -1, 1000000);
    std::vector<AmcRegion> regions = parseRegions(options.text("regions"));
    for (const AmcRegion& r : regions)
        if (r.frame < 0 || r.frame >= movie.count)
            throw InputError("the region of frame " + std::to_string(r.frame) +
                             " names no frame of the movie");

    movie.selectImage(0);
    AmcRun run(movie, settings, first, last, regions);
    if (!run.start()) throw InputError(run.error());
    while (run.step()) {
    }
    const std::vector<uint8_t> failedFrames = settings.frameFailed;
    const std::vector<int> rebases = settings.rebases;
    run.finish();

    nlohmann::json offsets = nlohmann::json::array(), failed = nlohmann::json::array();
    for (int i = 0; i < movie.count; ++i) {
        const FrameHeader h = movie.frameHeader(i);
        offsets.push_back({h.known() ? h.x : 0, h.known() ? h.y : 0});
        if (size_t(i) < failedFrames.size() && failedFrames[size_t(i)]) failed.push_back(i);
    }
    nlohmann::json result = {{"frames", movie.count}, {"engine", EngineNames[run.engine()]},
                             {"offsets", offsets},    {"failed", failed},
                             {"rebases", rebases},    {"log", amcLogPath(movie)}};
    if (!save.empty()) {
        std::string status;
        const double fps = movie.scale > 0 && movie.rate > 0 ? double(movie.rate) / movie.scale : 30.0;
        if (!movie.saveAVI(save, status, std::max(1, int(std::lround(fps))), 1, 0, movie.count, false))
            throw InputError("cannot write the AVI \"" + save + "\": " + status);
        result["saved"] = save;
    }
    return result;
}

const CliCommand amcCommand{"amc",
                            "amc IN.mve|IN.avi [--engine whole|regions|block] [--base auto|previous|first] "
                            "[--first N] [--last M] [--threshold T] [--regions \"L,T,R,B,FRAME;...\"] "
                            "[--save OUT.avi]",
                            runAmc};
} // namespace
