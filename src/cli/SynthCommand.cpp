// orvalis-cli synth image OUT [--seed N] [--capillaries N] [--width W] [--height H]
//                             [--noise S] [--blur S] [--bayer]
// writes a synthetic nailfold picture (format by extension) and OUT.truth.json
// with the capillaries it shows.

#include "Command.h"

#include "core/synth/SynthScene.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {
nlohmann::json truthJson(const SynthScene& scene) {
    nlohmann::json list = nlohmann::json::array();
    for (const SynthCapillary& c : scene.capillaries)
        list.push_back({{"x", c.x}, {"y", c.y}, {"radius", c.radius}, {"kind", kindName(c.kind)}});
    return {{"capillaries", list}};
}

nlohmann::json runSynth(const CliArgs& args) {
    if (args.empty() || args[0] != "image") throw UsageError("expected: synth image OUT [options]");
    // --bayer is a flag without a value.
    CliArgs rest(args.begin() + 1, args.end());
    const bool bayer = std::erase(rest, std::string("--bayer")) > 0;
    CliOptions options(rest, 1, {"seed", "capillaries", "width", "height", "noise", "blur"});
    SynthParams params;
    const double seed = options.number("seed", 1, 0, 9007199254740992.0);
    if (seed != std::trunc(seed)) throw UsageError("--seed expects a whole number from 0");
    params.seed = uint64_t(seed);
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
                              "[--noise S] [--blur S] [--bayer]",
                              runSynth};
} // namespace
