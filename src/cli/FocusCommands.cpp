// orvalis-cli average IN OUT.zrg|.bmp|.tif [--in-focus] [--divs N] [--first N] [--last M]
//   the plain average of frames first..last-1 at their offsets, or with
//   --in-focus the sharpest frame of each cell of the offsets (divs cells per
//   frame side, at least 2; default the stored "focus"/"divs"); prints the
//   result's title, size and origin and the frames it holds.
// orvalis-cli focus IN [--first N]
//   {"focus1", "focus2", "focus3", "x", "y"}: the three focus measures and the
//   offsets of every frame (frames before --first stay 0).
// orvalis-cli widths IN.dcs [--list N]
//   the capillary width along every dimension of list N (default the
//   document's current list) in every frame, in calibrated units (-1 where
//   no capillary was found).
// IN is a video document (.dcs), a movie file (.mve) or an AVI file.

#include "Command.h"

#include "core/charts/ZchartDoc.h"
#include "core/dynamic/VideoOpen.h"
#include "core/dynamic/focus/AverageRuns.h"
#include "core/dynamic/focus/FocusCheckRun.h"
#include "core/dynamic/widths/WidthRuns.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <filesystem>

namespace {
std::unique_ptr<CDidoRedDoc> openVideo(const std::string& in) {
    if (!isVideoFileName(in)) throw UsageError("the input is a video: .dcs, .mve or .avi");
    std::string error;
    std::unique_ptr<CDidoRedDoc> video = openVideoDocument(in, error);
    if (!video) throw InputError(error);
    return video;
}

void takeRange(CDidoRedDoc& video, const CliOptions& options) {
    const int count = video.frameCount();
    const int first = options.integer("first", -1, -1, count - 1);
    const int last = options.integer("last", -1, -1, count);
    if (first >= 0 && last >= 0 && last <= first) throw UsageError("--last must lie after --first");
    video.rangeFirst = first;
    video.rangeLast = last;
}

nlohmann::json runAverage(const CliArgs& args) {
    CliArgs rest = args;
    const bool inFocus = std::erase(rest, std::string("--in-focus")) > 0;
    CliOptions options(rest, 2, {"divs", "first", "last"});
    const std::string in = options.positional().at(0), out = options.positional().at(1);
    std::string ext = std::filesystem::path(out).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext != ".zrg" && ext != ".bmp" && ext != ".tif" && ext != ".tiff")
        throw UsageError("the average is written as .zrg, .bmp or .tif");
    if (options.has("divs") && !inFocus) throw UsageError("--divs goes with --in-focus");
    std::unique_ptr<CDidoRedDoc> video = openVideo(in);
    takeRange(*video, options);

    std::unique_ptr<AveragingRun> run;
    InFocusAverageRun* focusRun = nullptr;
    if (inFocus) {
        const int stored = std::atoi(settings().getString("focus", "divs", "5").c_str());
        auto r = video->inFocusAverageRun(options.integer("divs", std::max(stored, 2), 2, 10000));
        focusRun = r.get();
        run = std::move(r);
    } else {
        run = video->averageRun();
    }
    if (!run || !run->runAll()) throw InputError("the average could not be made");
    std::unique_ptr<ZBasicDoc> result = run->takeResult();
    const CZRimage& image = *result->image;
    if (!image.save(out)) throw InputError("cannot write \"" + out + "\"");
    nlohmann::json json = {{"title", result->GetTitle()},
                           {"width", image.width},
                           {"height", image.height},
                           {"x", image.xOrigin},
                           {"y", image.yOrigin},
                           {"saved", out},
                           {"method", inFocus ? "in-focus" : "whole"}};
    if (focusRun) {
        json["frames"] = focusRun->chosen();
        nlohmann::json focus = nlohmann::json::array();
        for (const FrameFocus& f : focusRun->table()) focus.push_back(f.focus);
        json["focus"] = focus;
    } else {
        int first = 0, last = 0;
        video->normalisedRange(first, last);
        json["frames"] = last - first;
    }
    return json;
}

nlohmann::json traceValues(const ZRTrace& trace, uint32_t count) {
    nlohmann::json values = nlohmann::json::array();
    for (uint32_t i = 0; i < count && i < trace.size(); ++i) values.push_back(trace.vector->getDouble(i));
    return values;
}

nlohmann::json runFocus(const CliArgs& args) {
    CliOptions options(args, 1, {"first"});
    std::unique_ptr<CDidoRedDoc> video = openVideo(options.positional().at(0));
    video->rangeFirst = options.integer("first", -1, -1, video->frameCount() - 1);
    auto run = video->focusCheckRun();
    if (!run || !run->runAll()) throw InputError("the focus could not be measured");
    std::unique_ptr<ZchartDoc> chart = run->takeResult();
    nlohmann::json json;
    for (size_t i = 0; i < chart->traceCount(); ++i)
        json[chart->trace(i)->name] = traceValues(*chart->trace(i), chart->trace(i)->size());
    return json;
}

nlohmann::json runWidths(const CliArgs& args) {
    CliOptions options(args, 1, {"list"});
    std::unique_ptr<CDidoRedDoc> video = openVideo(options.positional().at(0));
    video->currentList = options.integer("list", video->currentList, 0, int(video->lists.size()) - 1);
    auto run = video->widthsRun();
    if (!run) throw InputError("the video has no frames");
    if (!run->runAll())
        throw InputError("no widths: list " + std::to_string(video->currentList) + " holds no dimension");
    std::unique_ptr<ZchartDoc> chart = run->takeResult();
    nlohmann::json lines = nlohmann::json::array();
    for (size_t i = 0; i < chart->traceCount(); ++i)
        lines.push_back(
            {{"line", i + 1}, {"widths", traceValues(*chart->trace(i), uint32_t(run->samples()))}});
    return {{"list", video->currentList},
            {"units", video->userUnits},
            {"fps", video->fps},
            {"first", std::max(video->rangeFirst, 0)},
            {"lines", lines}};
}

const CliCommand averageCommand{
    "average", "average IN OUT.zrg|.bmp|.tif [--in-focus] [--divs N] [--first N] [--last M]", runAverage};
const CliCommand focusCommand{"focus", "focus IN [--first N]", runFocus};
const CliCommand widthsCommand{"widths", "widths IN.dcs [--list N]", runWidths};
} // namespace
