// Movies in the CLI: `info` for ".mve" and ".avi" files, and `convert` of a
// movie into an AVI export, a movie file, or one frame as a picture.

#include "MovieCli.h"

#include "core/movie/CZRMovie.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace {
// Returns the extension with its dot, lower-cased, or "" when there is none. For example, "A.MVE"
// gives ".mve".
std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Checks for a regular file first. If open fails, the movie's own error text is used when it has
// one, else a generic message.
void openMovie(CZRMovie& movie, const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) throw InputError("cannot open \"" + path + "\"");
    if (!movie.open(path))
        throw InputError(movie.errorText().empty() ? "cannot read the movie \"" + path + "\""
                                                   : movie.errorText());
}

// Adds rowBytes bytes from each row into a 64-bit total.
uint64_t pixelSum(const CZRimage& image) {
    uint64_t sum = 0;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.row(y);
        for (int b = 0; b < image.rowBytes; ++b) sum += row[b];
    }
    return sum;
}

nlohmann::json describeMovie(const std::string& path) {
    CZRMovie movie;
    openMovie(movie, path);
    return movieJson(movie);
}

const InfoHandler movieInfo{{".mve", ".avi"}, describeMovie};
} // namespace

// selectImage moves the current frame, so after the loop the current image is the last one
// selected. Width, height and colourSet are read from that frame. Frames whose header is not known
// report x and y as 0.
nlohmann::json movieJson(CZRMovie& movie) {
    nlohmann::json frames = nlohmann::json::array();
    for (int i = 0; i < movie.count; ++i) {
        const CZRimage& frame = *movie.selectImage(i);
        const FrameHeader header = movie.frameHeader(i);
        frames.push_back({{"frameNumber", frame.frameNumber},
                          {"fieldMode", frame.fieldMode},
                          {"x", header.known() ? header.x : 0},
                          {"y", header.known() ? header.y : 0},
                          {"pixelSum", pixelSum(frame)}});
    }
    const CZRimage& image = movie.currentImage();
    return {{"kind", "movie"},
            {"frames", movie.count},
            {"width", image.width},
            {"height", image.height},
            {"colourSet", image.colourSet},
            {"rate", movie.rate},
            {"scale", movie.scale},
            {"mode", movie.mode},
            {"oldest", movie.oldest},
            {"filled", bool(movie.filled)},
            {"perFrameRecords", bool(movie.perFrameRecords)},
            {"fileName", movie.fileName},
            {"frameList", frames}};
}

// Case-insensitive, so ".AVI" also counts.
bool isMovieFile(const std::string& path) {
    std::string ext = lowerExtension(path);
    return ext == ".mve" || ext == ".avi";
}

// Opens the input movie, clamps the frame range, and writes by the output extension: an AVI, a
// movie file, or one frame as a picture. It reports the size of the current image at the end.
nlohmann::json convertMovie(const CliArgs& args) {
    CliOptions options(args, 2, {"first", "last", "step", "fps", "frame"});
    const std::string& in = options.positional()[0];
    const std::string& out = options.positional()[1];
    CZRMovie movie;
    openMovie(movie, in);
    int first = options.integer("first", 0), last = options.integer("last", -1);
    const int step = options.integer("step", 1);
    // A movie file stores no rate; an AVI states its own.
    const double fps = options.number(
        "fps", lowerExtension(in) == ".avi" && movie.scale > 0 ? double(movie.rate) / movie.scale : 30.0);
    if (step < 1) throw UsageError("--step expects a whole number from 1");
    if (!(fps > 0 && fps <= 1000)) throw UsageError("--fps expects a rate above 0 (up to 1000)");
    // An out-of-range --first falls back to 0 and an out-of-range --last to the frame count,
    // instead of failing. The range is used as first up to but not including last.
    if (first < 0 || first >= movie.count) first = 0;
    if (last < 0 || last > movie.count) last = movie.count;
    const std::string format = lowerExtension(out);
    // The format is reported without its dot.
    nlohmann::json result = {{"input", in}, {"format", format.empty() ? format : format.substr(1)}};
    if (format == ".avi") {
        std::string status;
        // The AVI writer takes a whole frame rate, so fps is rounded; 29.97 becomes 30.
        if (!movie.saveAVI(out, status, int(std::lround(fps)), step, first, last, false))
            throw InputError("cannot write the AVI \"" + out + "\": " + status);
        result["output"] = out;
        // Ceiling division over the range [first, last). For example, first 0, last 10 and step 3
        // give (10+2)/3 = 4 frames: 0, 3, 6 and 9.
        result["frames"] = (last - first + step - 1) / step;
        result["result"] = status;
    } else if (format == ".mve") {
        if (step != 1) throw UsageError("--step applies to AVI output only");
        if (!movie.save(out, first, last))
            throw InputError(movie.errorText().empty() ? "cannot write the movie \"" + out + "\""
                                                       : movie.errorText());
        // After the save, the name and frame count are read back from the movie object.
        result["output"] = movie.fileName;
        result["frames"] = movie.count;
    } else if (format == ".zrg" || format == ".bmp" || format == ".tif") {
        const int frame = options.integer("frame", 0);
        // --frame defaults to 0 and must index an existing frame.
        if (frame < 0 || frame >= movie.count)
            throw UsageError("--frame expects 0 to " + std::to_string(movie.count - 1));
        if (!movie.selectImage(frame)->save(out))
            throw InputError("cannot write the picture \"" + out + "\"");
        result["output"] = out;
        result["frames"] = 1;
        result["frame"] = frame;
    } else {
        throw UsageError("a movie converts to .avi, .mve, .zrg, .bmp or .tif");
    }
    // For a picture output, this is the frame chosen by --frame, since selectImage made it
    // current.
    const CZRimage& image = movie.currentImage();
    result["width"] = image.width;
    result["height"] = image.height;
    result["colourSet"] = image.colourSet;
    return result;
}
