// orvalis-cli find-capillaries FILE [--roi l,t,r,b] [--scale sx,sy] [--save OUT.cs1]
// counts the marks of an image document's current list in the region, or
// detects the capillaries of a picture or document, and reports the density:
// {"count","density","area","resultText","detected","circles":[[x0,y0,x1,y1]...]}.
// --roi replaces the document's ROI, --scale calibrates it; --save writes the
// document with its new circles, history and result text.

#include "Command.h"

#include "core/analysis/capillaries/FindCapillaries.h"
#include "core/analysis/document/ZBasicDoc.h"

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
        // Units per pixel: a micrometre scale stays far below a metre.
        if (!(s[0] > 0 && s[1] > 0 && s[0] <= 1e6 && s[1] <= 1e6))
            throw UsageError("--scale expects two numbers above 0 and up to 1000000: sx,sy");
        sx = s[0];
        sy = s[1];
    }
    const std::string save = options.text("save");
    if (options.has("save") && !save.ends_with(".cs1"))
        throw UsageError("--save expects a file name ending in .cs1");
    if (!std::filesystem::is_regular_file(path)) throw InputError("cannot open \"" + path + "\"");

    ZBasicDoc doc;
    doc.quiet = true;
    loadProcessingArgs();
    if (path.ends_with(".cs1") || path.ends_with(".CS1")) {
        if (!doc.OnOpenDocument(path)) throw InputError("cannot open the image document \"" + path + "\"");
    } else if (!doc.OnNewDocument() || !doc.LoadImageFile(path)) {
        throw InputError("cannot read the picture \"" + path + "\"");
    }
    const CZRimage* image = doc.GetImage();
    if (!image || !image->data) throw InputError("\"" + path + "\" holds no picture");

    if (options.has("roi")) {
        ImageRect region = roiOption(options).intersected({0, 0, image->width, image->frameHeight()});
        if (region.isEmpty()) throw UsageError("--roi lies outside the picture");
        doc.setRoi({region.left, region.top, region.right, region.bottom});
    }
    if (options.has("scale")) {
        doc.calibrated = 1;
        doc.xScale = sx;
        doc.yScale = sy;
    }
    FindCapillariesOutcome outcome;
    if (!findCapillaries(doc, outcome)) throw InputError("no picture to search");
    if (options.has("save") && !doc.OnSaveDocument(save)) throw InputError("cannot write \"" + save + "\"");

    const DensityReport& report = outcome.report;
    const int count = outcome.count;
    nlohmann::json circles = nlohmann::json::array();
    for (const CircleSpan& c : outcome.circles) circles.push_back({c.x0, c.y0, c.x1, c.y1});
    return {{"count", count},
            {"density", report.density},
            {"area", report.area},
            {"resultText", report.resultText},
            {"detected", outcome.detected},
            {"circles", circles}};
}

const CliCommand findCapillariesCommand{
    "find-capillaries", "find-capillaries FILE [--roi l,t,r,b] [--scale sx,sy] [--save OUT.cs1]",
    runFindCapillaries};
} // namespace
