// orvalis-cli profile IMAGE --line x0,y0,x1,y1 [--width W]: the grey levels
// along a line of a picture or image document, sampled as the image window's
// profile samples them, with the document's calibration:
// {"samples","xStep","xUnits","length","values":[...]}.

#include "Command.h"

#include "core/analysis/document/ZBasicDoc.h"
#include "core/charts/ImageTraces.h"
#include "core/charts/TraceSamples.h"
#include "core/dimensions/CDimLine.h"

#include <cmath>
#include <filesystem>

namespace {
// Checks the line and width, loads the image through a document, and samples a grey-level profile
// along a line of that width. Scale factors come from the document when it is calibrated.
nlohmann::json runProfile(const CliArgs& args) {
    CliOptions options(args, 1, {"line", "width"});
    const std::string& path = options.positional()[0];
    if (!options.has("line")) throw UsageError("--line x0,y0,x1,y1 is needed");
    const std::vector<double> end = options.numbers("line", 4);
    // Each end must be a whole number within ±1e6, so the later int conversion keeps its exact
    // value.
    for (double v : end)
        if (v != std::trunc(v) || std::fabs(v) > 1e6) throw UsageError("--line expects whole pixel numbers");
    // Identical ends give no direction to sample along.
    if (end[0] == end[2] && end[1] == end[3]) throw UsageError("--line needs two different points");
    const int width = options.integer("width", 1);
    if (width < 1 || width > 1024) throw UsageError("--width expects 1 to 1024 pixels");
    if (!std::filesystem::is_regular_file(path)) throw InputError("cannot open \"" + path + "\"");

    ZBasicDoc doc;
    doc.quiet = true;
    // Only ".cs1" or ".CS1" open as a document; any other case, such as ".Cs1", is read as a
    // picture.
    if (path.ends_with(".cs1") || path.ends_with(".CS1")) {
        if (!doc.OnOpenDocument(path)) throw InputError("cannot open the image document \"" + path + "\"");
    } else if (!doc.OnNewDocument() || !doc.LoadImageFile(path)) {
        throw InputError("cannot read the picture \"" + path + "\"");
    }
    const CZRimage* image = doc.GetImage();
    if (!image || !image->data) throw InputError("\"" + path + "\" holds no picture");

    CDimLine line;
    line.AddPoint({int(end[0]), int(end[1])});
    line.AddPoint({int(end[2]), int(end[3])});
    line.width = width;
    // Without calibration both scales are 1, so the step and length come out in pixels. The unit
    // name is still taken from the document.
    const bool calibrated = doc.calibrated != 0;
    const double sx = calibrated ? doc.xScale : 1.0, sy = calibrated ? doc.yScale : 1.0;
    const std::string units = doc.GetUnitName();
    std::unique_ptr<ZRTrace> profile = greyLevelProfile(line, *image, sx, sy, units);
    if (!profile) throw InputError("the profile could not be sampled");
    // The length uses the same scales as the samples.
    return {{"samples", profile->size()},    {"xStep", profile->xStep}, {"xUnits", profile->xUnits},
            {"length", line.Length(sx, sy)}, {"width", width},          {"values", rawValues(*profile)}};
}

const CliCommand profileCommand{"profile", "profile IMAGE --line x0,y0,x1,y1 [--width W]", runProfile};
} // namespace
