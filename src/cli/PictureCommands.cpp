// Picture files in the CLI: `info` for .zrg, .bmp and .tif, and `convert IN OUT`.

#include "Command.h"
#include "MovieCli.h"

#include "core/image/CZRimage.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
// Lower-cases the extension and drops its dot, so "X.TIF" gives "tif". A path without an extension
// gives "".
std::string formatOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext.empty() ? ext : ext.substr(1);
}

// The settings the picture readers and writers use, as the desktop program reads them at start-up.
void loadPictureSettings() {
    loadRgbWeights();
    loadDisplayLevels();
}

// The settings are loaded on every call, before any reading, so the reader always has them.
void loadPicture(CZRimage& image, const std::string& path) {
    loadPictureSettings();
    if (!std::filesystem::is_regular_file(path)) throw InputError("cannot open \"" + path + "\"");
    if (!image.load(path)) throw InputError("cannot read the picture \"" + path + "\"");
}

// Describes the picture's geometry and position, with a byte sum of its pixels.
nlohmann::json describePicture(const std::string& path) {
    CZRimage image;
    loadPicture(image, path);
    // Every stored pixel byte, without the row padding.
    uint64_t sum = 0;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.row(y);
        for (int b = 0; b < image.rowBytes; ++b) sum += row[b];
    }
    return {{"kind", "picture"},
            {"format", formatOf(path)},
            {"width", image.width},
            {"height", image.height},
            {"colourSet", image.colourSet},
            {"frameNumber", image.frameNumber},
            {"fieldMode", image.fieldMode},
            {"xOrigin", image.xOrigin},
            {"yOrigin", image.yOrigin},
            {"pixelSum", sum}};
}

// Converts one picture into another; the output format is reported from the output file's
// extension.
nlohmann::json runConvert(const CliArgs& args) {
    // A movie input sends the full argument list to convertMovie. This check comes before
    // CliOptions, which here is given no option names, while movie conversion takes several.
    if (!args.empty() && isMovieFile(args[0])) return convertMovie(args);
    CliOptions options(args, 2, {});
    const std::string& in = options.positional()[0];
    const std::string& out = options.positional()[1];
    CZRimage image;
    loadPicture(image, in);
    if (!image.save(out)) throw InputError("cannot write the picture \"" + out + "\"");
    return {{"input", in},          {"output", out},          {"format", formatOf(out)},
            {"width", image.width}, {"height", image.height}, {"colourSet", image.colourSet}};
}

// Lets `info` find this reader by the ".zrg", ".bmp" and ".tif" extensions.
const InfoHandler pictureInfo{{".zrg", ".bmp", ".tif"}, describePicture};
// The usage text joins the picture form to the movie forms, since convert serves both.
const CliCommand convertCommand{"convert", std::string("convert IN OUT | ") + MovieConvertUsage, runConvert};
} // namespace
