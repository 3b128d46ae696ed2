// How well movement correction finds the true offsets of synthetic nailfold
// videos, over seeds and sizes, for each engine with its default settings:
//
//     amc_quality [--sizes 640x480,1280x960] [--seeds 10] [--first-seed 1]
//                 [--frames 100] [--noise 4] [--shake 5] [--flow 2]
//                 [--jump PX --jump-at FRAME] [--blur S --blur-from A --blur-to B]
//                 [--filled-loops] [--engines whole,block] [--per-seed] [--wrong]
//
// The videos are those of `orvalis-cli synth video` with the same options,
// rendered into memory. For every aligned frame (1..frames-1) the error is the
// larger of |x - true x| and |y - true y|; the table gives the share of frames
// found exactly, the share within 1 pixel, the largest error, the frames the
// run reported failed and the rebases. --wrong lists every frame not found
// exactly, with the offset found and the true one.

#include "BenchCamera.h"
#include "core/dynamic/Amc.h"
#include "core/movie/CZRMovie.h"
#include "core/movie/MovieAcquisition.h"
#include "core/synth/SynthVideo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Settings from the command line. The defaults are two sizes, ten seeds starting at 1, and both
// engines. main copies video once per seed and overwrites its seed, width and height, so those
// three fields are never read from here.
struct Options {
    std::vector<std::pair<int, int>> sizes{{640, 480}, {1280, 960}};
    int seeds = 10, firstSeed = 1;
    std::vector<int> engines{AmcEngine::Whole, AmcEngine::Block};
    bool perSeed = false, wrong = false;
    SynthVideoParams video;
};

// Results for one seed and engine, or for all seeds when summed with add. Every count adds up, but
// maxError keeps the larger value, so a total reports the worst single frame over all seeds.
struct Figures {
    int frames = 0, exact = 0, withinOne = 0, maxError = 0, failed = 0, rebases = 0;
    double seconds = 0;
    void add(const Figures& o) {
        frames += o.frames;
        exact += o.exact;
        withinOne += o.withinOne;
        maxError = std::max(maxError, o.maxError);
        failed += o.failed;
        rebases += o.rebases;
        seconds += o.seconds;
    }
};

// Any engine value other than Whole or Regions prints as "block".
const char* engineName(int engine) {
    return engine == AmcEngine::Whole ? "whole" : engine == AmcEngine::Regions ? "regions" : "block";
}

// Prints the reason and the usage text to stderr, then exits with status 2. Because it is
// [[noreturn]], it can stand inside expressions, as in the --engines ternary.
[[noreturn]] void usage(const char* why) {
    std::fprintf(
        stderr,
        "amc_quality: %s\n"
        "usage: amc_quality [--sizes WxH,...] [--seeds N] [--first-seed N] [--frames N] [--noise S]\n"
        "    [--shake PX] [--flow PX] [--jump PX --jump-at F] [--blur S --blur-from A --blur-to B]\n"
        "    [--filled-loops] [--engines whole,block] [--per-seed] [--wrong]\n",
        why);
    std::exit(2);
}

// Reads argv from index 1. The three flags take no value. Every other option takes the next
// argument, read with atof (text that is not a number gives 0) and cut to int for whole-number
// fields. The --sizes and --engines lists replace the defaults instead of adding to them.
Options parse(int argc, char** argv) {
    Options o;
    // These video defaults are set here, not in SynthVideoParams: 100 frames, noise 4 and shake 5,
    // as the usage header lists.
    o.video.frames = 100;
    o.video.noise = 4;
    o.video.shake = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // The nested ternary chooses which bool to set.
        if (name == "--per-seed" || name == "--filled-loops" || name == "--wrong") {
            (name == "--per-seed" ? o.perSeed : name == "--wrong" ? o.wrong : o.video.filledLoops) = true;
            continue;
        }
        // An option that needs a value but comes last stops the program.
        if (i + 1 >= argc) usage(("a value is missing after " + name).c_str());
        const std::string value = argv[++i];
        const double number = std::atof(value.c_str());
        if (name == "--sizes") {
            o.sizes.clear();
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ',')) {
                int w = 0, h = 0;
                // "640x480" gives w=640 and h=480. Any item that does not read as two integers
                // joined by x stops the program.
                if (std::sscanf(item.c_str(), "%dx%d", &w, &h) != 2) usage("--sizes expects WxH,WxH");
                o.sizes.emplace_back(w, h);
            }
        } else if (name == "--engines") {
            o.engines.clear();
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
                o.engines.push_back(item == "whole"   ? AmcEngine::Whole
                                    : item == "block" ? AmcEngine::Block
                                                      : (usage("--engines expects whole and/or block"), 0));
        } else if (name == "--seeds")
            o.seeds = int(number);
        else if (name == "--first-seed")
            o.firstSeed = int(number);
        else if (name == "--frames")
            o.video.frames = int(number);
        else if (name == "--noise")
            o.video.noise = number;
        else if (name == "--shake")
            o.video.shake = int(number);
        else if (name == "--flow")
            o.video.flow = number;
        else if (name == "--jump")
            o.video.jump = int(number);
        else if (name == "--jump-at")
            o.video.jumpAt = int(number);
        else if (name == "--blur")
            o.video.blurSigma = number;
        else if (name == "--blur-from")
            o.video.blurFrom = int(number);
        else if (name == "--blur-to")
            o.video.blurTo = int(number);
        else
            usage(("unknown option " + name).c_str());
    }
    return o;
}

// Records every rendered frame into an in-memory movie (its name is empty). It returns false if
// Record refuses the frame count or size, or if the movie holds fewer frames than were rendered.
bool render(const SynthVideo& video, CZRMovie& movie) {
    const SynthVideoParams& p = video.params();
    movie.loop = 0;
    movie.dropWhenBehind = false;
    if (!movie.Record(p.frames, "", 0, 0, 0, p.width, p.height, false)) return false;
    CZRimage frame;
    for (int i = 0; i < p.frames; ++i) {
        video.renderFrame(i, frame);
        movie.addImage(&frame, FieldMode::Frame, true);
    }
    movie.stopRecording();
    return movie.count == p.frames;
}

// The same movie is measured once per engine. Resetting the offsets and selecting frame 0 first
// means a run does not start from the offsets the previous engine left.
Figures measure(const SynthVideo& video, CZRMovie& movie, int engine, bool listWrong) {
    movie.setOffsets(0, 0, 0, -1);
    movie.selectImage(0);
    AmcSettings settings;
    settings.newRgnOld = engine;
    AmcRun run(movie, settings, -1, -1, {}, "");
    Figures f;
    const auto t0 = std::chrono::steady_clock::now();
    // If start fails, the figures come back all zero, and print shows 0% because it guards the
    // division.
    if (!run.start()) return f;
    while (run.step()) {
    }
    // frameFailed and rebases are copied before finish(). The time covers start through finish.
    const std::vector<uint8_t> failed = settings.frameFailed;
    f.rebases = int(settings.rebases.size());
    run.finish();
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Frame 0 is skipped. For example, found 3,-2 with true 4,-2 gives error 1: it counts within
    // one pixel but not exact.
    for (int i = 1; i < movie.count; ++i) {
        const FrameHeader h = movie.frameHeader(i);
        const SynthFrameTruth& t = video.frames()[size_t(i)];
        const int error = std::max(std::abs(h.x - t.x), std::abs(h.y - t.y));
        ++f.frames;
        f.exact += error == 0;
        f.withinOne += error <= 1;
        f.maxError = std::max(f.maxError, error);
        // frameFailed may be shorter than the movie. Frames past its end count as not failed.
        f.failed += size_t(i) < failed.size() && failed[size_t(i)];
        if (listWrong && error > 0)
            std::printf("  seed %llu %s frame %d: found %d,%d true %d,%d%s\n",
                        (unsigned long long)video.params().seed, engineName(engine), i, h.x, h.y, t.x, t.y,
                        size_t(i) < failed.size() && failed[size_t(i)] ? " failed" : "");
    }
    return f;
}

void print(const char* label, int width, int height, int engine, const Figures& f) {
    // At least 1, so a run that measured no frames prints 0% instead of dividing by zero.
    const double n = std::max(f.frames, 1);
    std::printf("%-8s %4dx%-4d %-6s %7.1f %8.1f %6d %7d %8d %8.2f\n", label, width, height,
                engineName(engine), 100.0 * f.exact / n, 100.0 * f.withinOne / n, f.maxError, f.failed,
                f.rebases, f.seconds);
}
} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // rows show as they come: a full table takes minutes
    const Options o = parse(argc, argv);
    // One grey camera serves as the movie acquisition for the whole run. It is cleared before main
    // returns, while camera still exists.
    BenchCamera camera(ColourSet::Grey);
    setMovieAcquisition(&camera);
    const SynthVideoParams& p = o.video;
    std::printf(
        "frames %d, noise %.1f, shake %d, flow %.1f, jump %d at %d, blur %.1f from %d to %d, seeds %d..%d\n",
        p.frames, p.noise, p.shake, p.flow, p.jump, p.jumpAt, p.blurSigma, p.blurFrom, p.blurTo, o.firstSeed,
        o.firstSeed + o.seeds - 1);
    std::printf("%-8s %-9s %-6s %7s %8s %6s %7s %8s %8s\n", "seed", "size", "engine", "exact%", "<=1px%",
                "max", "failed", "rebases", "seconds");
    // For each size: each seed renders one video and one movie that all engines share, and the
    // per-engine totals give the "all" rows.
    for (auto [width, height] : o.sizes) {
        std::map<int, Figures> totals;
        for (int seed = o.firstSeed; seed < o.firstSeed + o.seeds; ++seed) {
            SynthVideoParams params = p;
            params.seed = uint64_t(seed);
            params.width = width;
            params.height = height;
            SynthVideo video;
            CZRMovie movie;
            // A failed start or render ends the program with status 2.
            if (!video.start(params) || !render(video, movie))
                usage("the video's parameters are out of range");
            for (int engine : o.engines) {
                const Figures f = measure(video, movie, engine, o.wrong);
                totals[engine].add(f);
                if (o.perSeed) print(std::to_string(seed).c_str(), width, height, engine, f);
            }
        }
        for (int engine : o.engines) print("all", width, height, engine, totals[engine]);
    }
    setMovieAcquisition(nullptr);
    return 0;
}
