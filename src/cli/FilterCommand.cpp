// orvalis-cli filter OP IN OUT [options]: one image filter, run as the image
// document runs it (on the ROI when one is given), from picture file to picture
// file. Parameters not given come from the stored settings.

#include "Command.h"
#include "FilterOptions.h"

#include "core/analysis/filters/FilterCommands.h"
#include "core/image/CZRimage.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"
#include "core/shell/NumberText.h"

#include <cmath>
#include <filesystem>
#include <optional>

namespace {
// Runs one named filter on a picture file and writes the result to another file. The filter is
// looked up by its command-line name. Its parameters come from the stored settings with the
// options laid over them. The ROI is taken from --roi unless that filter ignores it. The JSON
// gives the filter's names, whether it was applied, the result's size and colour set, the ROI and
// the history line the filter would record.
nlohmann::json runFilter(const CliArgs& args) {
    CliOptions options(args, 3, {"window", "sigma", "level", "gain", "offset", "kernel", "factor", "roi"});
    const std::string& op = options.positional()[0];
    const std::string& in = options.positional()[1];
    const std::string& out = options.positional()[2];
    const FilterCommandInfo* info = findFilterCommand(op);
    if (!info) throw UsageError("unknown filter \"" + op + "\"");
    FilterParameters parameters = filterParametersFrom(options, info->command);
    // A filter for which filterIgnoresRoi holds always gets an empty rectangle, even when --roi is
    // given.
    ImageRect roi = filterIgnoresRoi(info->command) ? ImageRect{} : roiOption(options);

    // The stored RGB weights and display levels are loaded before the picture is read and
    // filtered.
    loadRgbWeights();
    loadDisplayLevels();
    CZRimage image;
    if (!std::filesystem::is_regular_file(in)) throw InputError("cannot open \"" + in + "\"");
    if (!image.load(in)) throw InputError("cannot read the picture \"" + in + "\"");
    // Only a clipped copy is tested against the picture; the rectangle as given is what
    // applyFilter receives and the JSON reports.
    if (!roi.isEmpty()) {
        ImageRect inside = roi;
        image.clipRect(inside);
        if (inside.isEmpty()) throw UsageError("--roi lies outside the picture");
    }
    bool applied = applyFilter(image, roi, info->command, parameters);
    // The picture is written even when applied is false.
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
