// Cameras in the command-line tool: `camera list` shows the capture devices and
// the one the program would open; `record` records from a camera into a movie
// file or an AVI and reports how many frames it got and lost.

#include "Command.h"

#include "core/acquisition/CaptureLibrary.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/Recording.h"
#include "core/acquisition/V4l2Capture.h"
#include "core/movie/AviWriter.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
// Lower-cases only the last extension, including its dot, so "take.AVI" gives ".avi" and a name
// without a dot gives an empty string.
std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Lists the capture devices and predicts which one would open, after the stored settings are
// loaded so that the configured device name is known. Only "list" is accepted as the single
// positional argument.
nlohmann::json runCamera(const CliArgs& args) {
    CliOptions options(args, 1, {});
    if (options.positional()[0] != "list")
        throw UsageError("unknown camera command \"" + options.positional()[0] + "\"");
    fgLoadSettings();
    const std::string wanted = fgSettings().deviceName;
    V4l2Capture system;
    std::vector<std::string> names;
    nlohmann::json devices = nlohmann::json::array();
    for (int i = 0; i < system.countCaptureDevices(); ++i) {
        names.push_back(system.captureDeviceName(i));
        devices.push_back({{"index", i}, {"name", names.back()}, {"node", system.nodePath(i)}});
    }
    nlohmann::json chosen = nullptr;
    bool found = false;
    // A configured synthetic device is reported as chosen without consulting the device list.
    if (wanted == SyntheticDeviceName) {
        chosen = {{"name", SyntheticDeviceName}, {"synthetic", true}, {"named", true}};
    } else if (const int index = fgChooseDevice(names, wanted, found); index >= 0) {
        chosen = {{"index", index}, {"name", names[size_t(index)]}, {"synthetic", false}, {"named", found}};
    }
    return {
        {"devices", devices}, {"devicename", wanted}, {"chosen", chosen}, {"synthetic", SyntheticDeviceName}};
}

// A recording held in memory goes to disc as the recorder would have written it.
void saveFromMemory(CZRMovie& movie, const std::string& out, bool avi) {
    if (!avi) {
        if (!movie.save(out, 0, -1))
            throw InputError(movie.errorText().empty() ? "cannot write \"" + out + "\"" : movie.errorText());
        return;
    }
    // X264 is preferred when the writer has it, otherwise Ffv1.
    const AviCodec codec = AviWriter::available(AviCodec::X264) ? AviCodec::X264 : AviCodec::Ffv1;
    const CZRimage& first = *movie.selectImage(0);
    AviWriter writer;
    std::string why;
    // A missing rate or scale falls back to 30 and 1, which gives 30 frames per second. The grey
    // flag follows the first frame's colour set.
    bool ok = writer.open(out, codec, first.width, first.height, first.colourSet == ColourSet::Grey,
                          movie.rate > 0 ? movie.rate : 30, movie.scale > 0 ? movie.scale : 1, why);
    // Writing stops at the first failed frame. finish is evaluated before `ok` in the test below,
    // so the writer is always finished even after a failure.
    for (int i = 0; ok && i < movie.count; ++i) ok = writer.write(*movie.selectImage(i), why);
    if (!writer.finish(why) || !ok) throw InputError("cannot write \"" + out + "\": " + why);
}

// "--memory" is removed before CliOptions sees the arguments, because CliOptions would take the
// following argument as its value.
nlohmann::json runRecord(const CliArgs& given) {
    // "--memory" is a flag without a value.
    CliArgs args;
    bool memory = false;
    for (const std::string& a : given) {
        if (a == "--memory")
            memory = true;
        else
            args.push_back(a);
    }
    CliOptions options(args, 1, {"frames", "device", "skip"});
    const std::string out = options.positional()[0];
    const std::string ext = lowerExtension(out);
    if (ext != ".mve" && ext != ".avi") throw UsageError("the recording must be a .mve or .avi file");
    const int frames = options.integer("frames", 300, 1, 1000000);
    const int skip = options.integer("skip", 0, 0, 1000);
    // symlink_status also catches a dangling symbolic link, which exists() would follow and miss.
    if (std::filesystem::exists(std::filesystem::symlink_status(out)))
        throw InputError("\"" + out + "\" exists already; a recording never replaces a file");
    if (options.has("device")) fgUseDeviceName(options.text("device"));
    if (fginit() != 1) throw InputError("Could not initialise video input device.");
    // Once fginit has succeeded, fgterm runs on every way out of this function, the throws below
    // included.
    struct Closer {
        ~Closer() { fgterm(); }
    } closer;
    CZRMovie movie;
    movie.loop = 0;
    RecordingSession session;
    std::string error;
    const ImageRect rect = recordRectangle({}, FgFrameWidth, FgFrameHeight);
    // An empty path keeps the frames in `movie`, and saveFromMemory writes them to `out`
    // afterwards.
    if (!session.start(movie, frames, memory ? std::string() : out, skip, rect, error))
        throw InputError(error);
    while (session.step()) {
    }
    RecordingFigures figures = session.stop();
    if (figures.frames == 0) throw InputError("the camera delivered no frame");
    if (!figures.encodeError.empty()) throw InputError(figures.encodeError);
    if (memory) saveFromMemory(movie, out, ext == ".avi");
    // "dropped" splits into frames the camera sent while the program was busy
    // ("missed") and frames the disc had no room for ("behind").
    nlohmann::json result = {{"frames", figures.frames},   {"dropped", figures.dropped},
                             {"missed", figures.missed},   {"behind", figures.behind},
                             {"seconds", figures.seconds}, {"fps", figures.fps},
                             {"device", figures.device},   {"synthetic", fgIsSynthetic()}};
    // Encoding time exists only when the session itself wrote the AVI.
    if (ext == ".avi" && !memory) result["encodeSeconds"] = figures.encodeSeconds;
    return result;
}

// These namespace-scope objects register the commands while static initialisation runs.
const CliCommand cameraCommand{"camera", "camera list", runCamera};
const CliCommand recordCommand{
    "record", "record OUT.mve|OUT.avi --frames N [--device NAME|synthetic] [--skip K] [--memory]", runRecord};
} // namespace
