// orvalis-cli synth image OUT [--seed N] [--capillaries N] [--width W] [--height H]
//                             [--noise S] [--blur S] [--bayer]
// writes a synthetic nailfold picture (format by extension) and OUT.truth.json
// with the capillaries it shows.
//
// orvalis-cli synth video OUT.mve|OUT.avi [--frames N] [--width W] [--height H] [--seed S]
//     [--shake PX] [--flow PX_PER_FRAME] [--stopped FRACTION] [--width-wave PX]
//     [--focus-drift] [--filled-loops] [--noise S] [--jump PX --jump-at FRAME] [--blur S --blur-from A
//     --blur-to B]
// records a synthetic nailfold video (a movie file, or a lossless AVI) and
// OUT.truth.json, the ground truth of what it shows (see core/synth/SynthVideo.h):
//   "frames", "width", "height", "seed", "fps"
//   "loops": per loop "centreLine" ([x, y] points in frame-0 pixels, foot of one
//     limb over the apex to the other foot), "speed" (pixels of arc length per
//     frame, 0 when "stopped"), "direction" (+1 along the points, -1 against),
//     "baseWidth", "widthWave", "wavePeriod" (frames), "wavePhase" (radians)
//   "frameList": per frame "frame", "x" and "y" (the header offsets that lay
//     it over frame 0: whole pixels, y in frame lines), "blur" (Gaussian sigma)
//     and "widths" (each loop's width in that frame)

#include "Command.h"

#include "core/movie/AviRecordingEncodeRun.h"
#include "core/movie/CZRMovie.h"
#include "core/synth/SynthScene.h"
#include "core/synth/SynthVideo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {
nlohmann::json truthJson(const SynthScene& scene) {
    nlohmann::json list = nlohmann::json::array();
    for (const SynthCapillary& c : scene.capillaries)
        list.push_back({{"x", c.x}, {"y", c.y}, {"radius", c.radius}, {"kind", kindName(c.kind)}});
    return {{"capillaries", list}};
}

uint64_t seedOption(const CliOptions& options) {
    const double seed = options.number("seed", 1, 0, 9007199254740992.0);
    if (seed != std::trunc(seed)) throw UsageError("--seed expects a whole number from 0");
    return uint64_t(seed);
}

nlohmann::json videoTruthJson(const SynthVideo& video, double fps) {
    const SynthVideoParams& p = video.params();
    nlohmann::json loops = nlohmann::json::array();
    for (const SynthLoopTruth& l : video.loops()) {
        nlohmann::json line = nlohmann::json::array();
        for (auto [x, y] : l.centreLine) line.push_back({x, y});
        loops.push_back({{"centreLine", line},
                         {"speed", l.speed},
                         {"direction", l.direction},
                         {"stopped", l.stopped},
                         {"baseWidth", l.baseWidth},
                         {"widthWave", p.widthWave},
                         {"wavePeriod", l.wavePeriod},
                         {"wavePhase", l.wavePhase}});
    }
    nlohmann::json frames = nlohmann::json::array();
    for (size_t i = 0; i < video.frames().size(); ++i) {
        const SynthFrameTruth& f = video.frames()[i];
        frames.push_back({{"frame", i}, {"x", f.x}, {"y", f.y}, {"blur", f.blur}, {"widths", f.widths}});
    }
    return {{"frames", p.frames}, {"width", p.width}, {"height", p.height}, {"seed", p.seed},
            {"fps", fps},         {"loops", loops},   {"frameList", frames}};
}

nlohmann::json runSynthVideo(CliArgs rest) {
    const bool focusDrift = std::erase(rest, std::string("--focus-drift")) > 0;
    const bool filledLoops = std::erase(rest, std::string("--filled-loops")) > 0;
    CliOptions options(rest, 1,
                       {"frames", "width", "height", "seed", "shake", "flow", "stopped", "width-wave",
                        "noise", "jump", "jump-at", "blur", "blur-from", "blur-to"});
    SynthVideoParams params;
    params.seed = seedOption(options);
    params.frames = options.integer("frames", params.frames, 1, 100000);
    params.width = options.integer("width", params.width, 16, 4096);
    params.height = options.integer("height", params.height, 16, 4096);
    params.shake = options.integer("shake", 0, 0, 64);
    params.flow = options.number("flow", params.flow, 0, 100);
    params.stopped = options.number("stopped", 0, 0, 1);
    params.widthWave = options.number("width-wave", 0, 0, 50);
    params.noise = options.number("noise", 0, 0, 255);
    params.focusDrift = focusDrift;
    params.filledLoops = filledLoops;
    params.jump = options.integer("jump", 0, -200, 200);
    params.jumpAt = options.integer("jump-at", -1, -1, 100000);
    params.blurSigma = options.number("blur", 0, 0, 20);
    params.blurFrom = options.integer("blur-from", -1, -1, 100000);
    params.blurTo = options.integer("blur-to", -1, -1, 100000);
    if (params.width % 4 != 0) throw UsageError("--width expects a multiple of 4");
    const std::string& out = options.positional()[0];
    std::string ext = std::filesystem::path(out).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext != ".mve" && ext != ".avi") throw UsageError("a synthetic video is written as .mve or .avi");
    SynthVideo video;
    if (!video.start(params)) throw UsageError("the video's parameters are out of range");

    // Recorded as a camera would record it; the writer waits instead of dropping frames.
    CZRMovie movie;
    movie.loop = 0;
    movie.dropWhenBehind = false;
    if (!movie.Record(params.frames, out, 0, 0, 0, params.width, params.height, false))
        throw InputError("cannot write \"" + out + "\": " + movie.errorText());
    CZRimage frame;
    for (int i = 0; i < params.frames; ++i) {
        video.renderFrame(i, frame);
        movie.addImage(&frame, FieldMode::Frame, true);
    }
    movie.stopRecording();
    if (movie.encodePending()) {
        AviRecordingEncodeRun encode(movie);
        if (!encode.runAll()) throw InputError(encode.error());
    }
    if (movie.count != params.frames)
        throw InputError("cannot write \"" + out + "\": " +
                         (movie.errorText().empty() ? std::string("frames are missing") : movie.errorText()));
    const double fps = double(movie.rate) / std::max(movie.scale, 1);
    const std::string truthPath = out + ".truth.json";
    std::ofstream truth(truthPath, std::ios::binary);
    truth << videoTruthJson(video, fps).dump(1) << '\n';
    if (!truth.flush()) throw InputError("cannot write \"" + truthPath + "\"");
    return {{"movie", out},          {"truth", truthPath},      {"frames", movie.count},
            {"width", params.width}, {"height", params.height}, {"loops", video.loops().size()}};
}

nlohmann::json runSynth(const CliArgs& args) {
    if (!args.empty() && args[0] == "video") return runSynthVideo(CliArgs(args.begin() + 1, args.end()));
    if (args.empty() || args[0] != "image") throw UsageError("expected: synth image|video OUT [options]");
    // --bayer is a flag without a value.
    CliArgs rest(args.begin() + 1, args.end());
    const bool bayer = std::erase(rest, std::string("--bayer")) > 0;
    CliOptions options(rest, 1, {"seed", "capillaries", "width", "height", "noise", "blur"});
    SynthParams params;
    params.seed = seedOption(options);
    params.capillaries = options.integer("capillaries", params.capillaries, 0, 10000);
    params.width = options.integer("width", params.width, 1, 16384);
    params.height = options.integer("height", params.height, 1, 16384);
    params.noise = options.number("noise", 0, 0, 255);
    params.blur = options.number("blur", 0, 0, 100);
    params.bayer = bayer;

    SynthScene scene;
    if (!makeSynthScene(params, scene)) throw InputError("cannot make the scene");
    const std::string& out = options.positional()[0];
    if (!scene.image.save(out)) throw InputError("cannot write \"" + out + "\"");
    const std::string truthPath = out + ".truth.json";
    std::ofstream truth(truthPath, std::ios::binary);
    truth << truthJson(scene).dump(1) << '\n';
    if (!truth.flush()) throw InputError("cannot write \"" + truthPath + "\"");
    return {{"image", out},
            {"truth", truthPath},
            {"width", params.width},
            {"height", params.height},
            {"capillaries", scene.capillaries.size()}};
}

const CliCommand synthCommand{"synth",
                              "synth image OUT [--seed N] [--capillaries N] [--width W] [--height H] "
                              "[--noise S] [--blur S] [--bayer] | synth video OUT.mve|OUT.avi [--frames N] "
                              "[--width W] [--height H] [--seed S] [--shake PX] [--flow PX_PER_FRAME] "
                              "[--stopped FRACTION] [--width-wave PX] [--focus-drift] [--filled-loops] "
                              "[--noise S] [--jump PX --jump-at FRAME] "
                              "[--blur S --blur-from A --blur-to B]",
                              runSynth};
} // namespace
