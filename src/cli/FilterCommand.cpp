// orvalis-cli filter OP IN OUT [options]: one image filter, run as the image
// document runs it (on the ROI when one is given), from picture file to picture
// file. Parameters not given come from the stored settings.

#include "Command.h"

#include "core/analysis/filters/FilterCommands.h"
#include "core/image/CZRimage.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"

#include <cmath>
#include <filesystem>

namespace {

int32_t wholeNumber(double value, const char* what) {
    if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 2147483647.0)
        throw UsageError(std::string("--") + what + " needs whole numbers");
    return int32_t(value);
}

FilterParameters parametersFrom(const CliOptions& options, FilterCommand command) {
    FilterParameters p = storedFilterParameters(command);
    p.window = options.integer("window", p.window);
    if (options.has("sigma")) p.sigmaText = options.text("sigma");
    p.level = options.integer("level", p.level);
    if (command == FilterCommand::Custom) {
        if (options.has("kernel")) {
            std::vector<double> k = options.numbers("kernel", 9);
            for (size_t i = 0; i < 9; ++i) p.weights[i] = wholeNumber(k[i], "kernel");
        }
        p.factor = options.number("factor", p.factor);
        if (options.has("offset")) p.offset = wholeNumber(options.number("offset", 0), "offset");
    }
    if (command == FilterCommand::BrightnessContrast) {
        p.gain = options.number("gain", 1.0);
        p.constant = options.number("offset", 0.0);
    }
    return p;
}

ImageRect roiFrom(const CliOptions& options) {
    if (!options.has("roi")) return {};
    std::vector<double> r = options.numbers("roi", 4);
    return ImageRect{wholeNumber(r[0], "roi"), wholeNumber(r[1], "roi"), wholeNumber(r[2], "roi"),
                     wholeNumber(r[3], "roi")}
        .normalized();
}

nlohmann::json runFilter(const CliArgs& args) {
    CliOptions options(args, 3, {"window", "sigma", "level", "gain", "offset", "kernel", "factor", "roi"});
    const std::string& op = options.positional()[0];
    const std::string& in = options.positional()[1];
    const std::string& out = options.positional()[2];
    const FilterCommandInfo* info = findFilterCommand(op);
    if (!info) throw UsageError("unknown filter \"" + op + "\"");
    FilterParameters parameters = parametersFrom(options, info->command);
    ImageRect roi = filterIgnoresRoi(info->command) ? ImageRect{} : roiFrom(options);

    loadRgbWeights();
    loadDisplayLevels();
    CZRimage image;
    if (!std::filesystem::is_regular_file(in)) throw InputError("cannot open \"" + in + "\"");
    if (!image.load(in)) throw InputError("cannot read the picture \"" + in + "\"");
    bool applied = applyFilter(image, roi, info->command, parameters);
    if (!image.save(out)) throw InputError("cannot write the picture \"" + out + "\"");
    return {{"op", info->cliName},
            {"command", info->id},
            {"applied", applied},
            {"width", image.width},
            {"height", image.height},
            {"colourSet", image.colourSet},
            {"roi", {roi.left, roi.top, roi.right, roi.bottom}},
            {"history", filterHistoryLine(info->command, parameters, roi)}};
}

const CliCommand filterCommand{"filter",
                               "filter OP IN OUT [--window N] [--sigma S] [--level T] [--gain G --offset O] "
                               "[--kernel k0,...,k8 --factor F --offset O] [--roi l,t,r,b]",
                               runFilter};
} // namespace
