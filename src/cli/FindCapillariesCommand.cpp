// orvalis-cli find-capillaries FILE [--roi l,t,r,b] [--scale sx,sy] [--save OUT.cs1]
// detects the capillaries of a picture in the region and reports the density:
// {"count","density","area","resultText","detected","circles":[[x0,y0,x1,y1]...]}.

#include "Command.h"

#include "core/analysis/CapillaryDetection.h"

#include <cmath>
#include <filesystem>

namespace {
ImageRect roiOption(const CliOptions& options) {
    if (!options.has("roi")) return {};
    std::vector<double> v = options.numbers("roi", 4);
    for (double d : v)
        if (d != std::trunc(d) || std::abs(d) > 1e9) throw UsageError("--roi expects whole numbers l,t,r,b");
    return ImageRect{int(v[0]), int(v[1]), int(v[2]), int(v[3])}.normalized();
}

nlohmann::json runFindCapillaries(const CliArgs& args) {
    CliOptions options(args, 1, {"roi", "scale", "save"});
    const std::string& path = options.positional()[0];
    double sx = 1.0, sy = 1.0;
    if (options.has("scale")) {
        std::vector<double> s = options.numbers("scale", 2);
        if (!(s[0] > 0 && s[1] > 0 && std::isfinite(s[0]) && std::isfinite(s[1])))
            throw UsageError("--scale expects two positive numbers sx,sy");
        sx = s[0];
        sy = s[1];
    }
    if (options.has("save")) throw UsageError("--save needs an image document (.cs1)");
    if (!std::filesystem::is_regular_file(path)) throw InputError("cannot open \"" + path + "\"");
    CZRimage image;
    if (!image.load(path) || !image.data) throw InputError("cannot read the picture \"" + path + "\"");

    ImageRect region = roiOption(options);
    if (region.isEmpty()) region = {0, 0, image.width, image.height};
    region = region.intersected({0, 0, image.width, image.height});
    if (region.isEmpty()) throw UsageError("--roi lies outside the picture");

    DetectionResult result = detectCapillaries(image, region, ProcessingArgs::load());
    const int count = int(result.blobs.size());
    DensityReport report = densityReport(count, region.width(), region.height(), sx, sy);
    nlohmann::json circles = nlohmann::json::array();
    for (const CircleSpan& c : result.circles) circles.push_back({c.x0, c.y0, c.x1, c.y1});
    return {{"count", count},      {"density", report.density},
            {"area", report.area}, {"resultText", report.resultText},
            {"detected", true},    {"circles", circles}};
}

const CliCommand findCapillariesCommand{
    "find-capillaries", "find-capillaries FILE [--roi l,t,r,b] [--scale sx,sy] [--save OUT.cs1]",
    runFindCapillaries};
} // namespace
