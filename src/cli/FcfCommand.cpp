// orvalis-cli fcf IN.dcs|IN.mve|IN.avi [--block N] [--first N] [--last M]
//     [--threshold T] [--gain G] [--save OUT.zrfcf]
// runs the functional capillary flow over frames first..last-1 in blocks of N
// frames (-1, the default: one block) with every frame at its offsets, and
// prints one results row per block:
//   "blocks": [{"title", "first", "last", "filename", "units", "width",
//               "height", "area", "fcf", "fcdPercent", "flux", "conc",
//               "threshold", "rmsAv", "rmsArea"}, ...]
// Without --threshold the threshold is found from the mask map's histogram.
// --save writes each block's FCF document (OUT.zrfcf for one block, else
// OUT-first-last.zrfcf) with its raw maps beside it.
//
// orvalis-cli info FILE.zrfcf: version, threshold, gain, map size, whether
// it is an old file, and the results row of the maps as they open.

#include "Command.h"

#include "core/dynamic/VideoOpen.h"
#include "core/dynamic/flow/FcfRun.h"
#include "core/shell/UserPrompts.h"

#include <filesystem>

namespace {
nlohmann::json rowJson(const FcfResults& r) {
    return {{"filename", r.filename},     {"units", r.units},      {"width", r.width},
            {"height", r.height},         {"area", r.area},        {"fcf", r.fcf},
            {"fcdPercent", r.fcdPercent}, {"flux", r.flux},        {"conc", r.conc},
            {"threshold", r.threshold},   {"rmsAv", r.rmsAverage}, {"rmsArea", r.rmsArea}};
}

nlohmann::json runFcf(const CliArgs& args) {
    CliOptions options(args, 1, {"block", "first", "last", "threshold", "gain", "save"});
    const std::string& in = options.positional()[0];
    if (!isVideoFileName(in)) throw UsageError("fcf reads a video document (.dcs) or a .mve or .avi movie");
    const int block = options.integer("block", -1, -1, 100000000);
    if (block == 0) throw UsageError("--block expects a number of frames, or -1 for the whole range");
    const bool manual = options.has("threshold");
    const double threshold = options.number("threshold", fcfdoc::DefaultThreshold, 0, 1e12);
    const double gain = options.number("gain", fcfdoc::DefaultGain, 1e-9, 1e9);
    const std::string save = options.text("save");
    if (!save.empty() && std::filesystem::path(save).extension() != ".zrfcf")
        throw UsageError("--save writes an FCF document (.zrfcf)");

    std::string error;
    std::unique_ptr<CDidoRedDoc> video = openVideoDocument(in, error);
    if (!video) throw InputError(error);
    // A movie opened on its own has no document title of its own: the blocks take its file name.
    if (video->GetPathName().empty()) video->SetTitle(std::filesystem::path(in).filename().string());
    video->setRange(options.integer("first", -1, -1, 100000000), options.integer("last", -1, -1, 100000000));

    FcfRun run(*video, block, nullptr);
    if (!run.start()) throw InputError(run.error());
    while (run.step()) {
    }
    run.finish();
    if (!run.error().empty()) throw InputError(run.error());
    std::vector<std::unique_ptr<fcfdoc>> docs = run.takeDocuments();

    nlohmann::json blocks = nlohmann::json::array();
    int first = 0, last = 0;
    video->normalisedRange(first, last);
    const int length = block < 0 ? last - first : block;
    for (size_t i = 0; i < docs.size(); ++i) {
        fcfdoc& doc = *docs[i];
        doc.quiet = true;
        doc.gain = gain;
        doc.threshold = threshold;
        doc.autoThreshold = manual ? 0 : 1;
        doc.recalculate();
        const int s = first + int(i) * length, b = std::min(s + length, last);
        const std::string title = doc.GetTitle(); // saving names the document after its file
        if (!save.empty()) {
            std::filesystem::path out(save);
            if (docs.size() > 1)
                out.replace_filename(out.stem().string() + "-" + std::to_string(s) + "-" + std::to_string(b) +
                                     ".zrfcf");
            if (!doc.OnSaveDocument(out.string())) throw InputError("cannot save \"" + out.string() + "\"");
        }
        nlohmann::json row = rowJson(doc.results());
        row["title"] = title;
        row["first"] = s;
        row["last"] = b;
        if (!save.empty()) row["saved"] = doc.GetPathName();
        blocks.push_back(row);
    }
    return {{"frames", video->frameCount()}, {"blocks", blocks}};
}

nlohmann::json describeFcf(const std::string& path) {
    fcfdoc doc;
    doc.quiet = true;
    if (!doc.OnOpenDocument(path)) {
        auto* said = dynamic_cast<DefaultPrompts*>(&doc.prompts());
        throw InputError("not an FCF document: " +
                         (said && !said->messages.empty() ? said->messages.back() : std::string(path)));
    }
    return {{"kind", "fcf"},
            {"version", doc.versionRead},
            {"threshold", doc.threshold},
            {"gain", doc.gain},
            {"width", doc.maps.width},
            {"height", doc.maps.height},
            {"oldFile", doc.oldFile != 0},
            {"results", rowJson(doc.results())}};
}

const InfoHandler fcfInfo{{".zrfcf"}, describeFcf};

const CliCommand fcfCommand{"fcf",
                            "fcf IN.dcs|IN.mve|IN.avi [--block N] [--first N] [--last M] [--threshold T] "
                            "[--gain G] [--save OUT.zrfcf]",
                            runFcf};
} // namespace
