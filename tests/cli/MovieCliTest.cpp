// orvalis-cli with movies: synth video, info, and convert to AVI, movie file and picture.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
// The helpers run the CLI in the fixture's temporary directory and compare frame contents by their
// per-frame pixel sums.
class MovieCliTest : public ::testing::Test {
protected:
    RunResult cli(const std::vector<std::string>& args) { return runCli(args, dir.path().string()); }
    // When info fails, the failure is recorded and an empty object is returned, so the failed
    // run's output is never parsed.
    nlohmann::json info(const std::string& file) {
        RunResult r = cli({"info", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0 ? r.json() : nlohmann::json{};
    }
    // The sums come out in frameList order, so two vectors compare equal only if every frame
    // matches at the same position.
    std::vector<uint64_t> pixelSums(const nlohmann::json& movie) {
        std::vector<uint64_t> sums;
        for (const auto& f : movie["frameList"]) sums.push_back(f["pixelSum"]);
        return sums;
    }
    TempDir dir;
};
} // namespace

TEST_F(MovieCliTest, SynthVideoAsMovieFileAndAviWithItsTruth) {
    // The same options feed both runs; only the target path at args[2] changes, from .mve to .avi.
    const std::vector<std::string> options = {
        "--frames",  "6",   "--width",      "64", "--height",      "48",      "--seed", "3", "--shake", "2",
        "--stopped", "0.5", "--width-wave", "1",  "--focus-drift", "--noise", "2"};
    std::vector<std::string> args = {"synth", "video", dir.file("v.mve")};
    args.insert(args.end(), options.begin(), options.end());
    RunResult r = cli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["frames"], 6);
    args[2] = dir.file("v.avi");
    ASSERT_EQ(cli(args).exitCode, 0);

    nlohmann::json mve = info(dir.file("v.mve"));
    EXPECT_EQ(mve["kind"], "movie");
    EXPECT_EQ(mve["frames"], 6);
    EXPECT_EQ(mve["width"], 64);
    EXPECT_EQ(mve["colourSet"], 0);
    EXPECT_EQ(mve["mode"], 2);
    ASSERT_EQ(mve["frameList"].size(), 6u);
    EXPECT_EQ(mve["frameList"][3]["frameNumber"], 6);
    nlohmann::json avi = info(dir.file("v.avi"));
    EXPECT_EQ(avi["mode"], 3);
    // The AVI's rate is 30 times its scale, which means 30 frames per second.
    EXPECT_EQ(avi["rate"].get<int>(), 30 * avi["scale"].get<int>());
    // The lossless AVI holds the very frames of the movie file.
    EXPECT_EQ(pixelSums(avi), pixelSums(mve));

    nlohmann::json truth = nlohmann::json::parse(readFileText(dir.file("v.mve.truth.json")));
    EXPECT_EQ(truth["frames"], 6);
    ASSERT_EQ(truth["frameList"].size(), 6u);
    EXPECT_EQ(truth["frameList"][0]["x"], 0);
    EXPECT_TRUE(truth["frameList"][5]["blur"].is_number());
    ASSERT_GE(truth["loops"].size(), 1u);
    EXPECT_TRUE(truth["loops"][0]["centreLine"][0].is_array());
    EXPECT_TRUE(truth["loops"][0].contains("speed"));
    EXPECT_EQ(truth["loops"][0]["widthWave"], 1.0);
    // Both runs used the same seed and options, so their truth files must match byte for byte.
    EXPECT_EQ(readFileText(dir.file("v.mve.truth.json")), readFileText(dir.file("v.avi.truth.json")));

    // A width of 62, a .bmp target, --stopped 2 and --frames 0 are each usage errors (exit 2).
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"synth", "video", dir.file("x.mve"), "--width", "62"},
          {"synth", "video", dir.file("x.bmp")},
          {"synth", "video", dir.file("x.mve"), "--stopped", "2"},
          {"synth", "video", dir.file("x.mve"), "--frames", "0"}})
        EXPECT_EQ(cli(bad).exitCode, 2) << bad.back();
}

TEST_F(MovieCliTest, ConvertToAviMovieFileAndPicture) {
    ASSERT_EQ(cli({"synth", "video", dir.file("v.mve"), "--frames", "10", "--width", "64", "--height", "48"})
                  .exitCode,
              0);
    const std::vector<uint64_t> sums = pixelSums(info(dir.file("v.mve")));

    // --step 3 over 10 frames keeps frames 0, 3, 6 and 9, which is 4 frames.
    RunResult r = cli({"convert", dir.file("v.mve"), dir.file("e.avi"), "--step", "3", "--fps", "25"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["frames"], 4);
    EXPECT_EQ(r.json()["result"], "saveAVI::ok");
    nlohmann::json avi = info(dir.file("e.avi"));
    EXPECT_EQ(avi["rate"], 25);
    EXPECT_EQ(pixelSums(avi), (std::vector<uint64_t>{sums[0], sums[3], sums[6], sums[9]}));
    // ffprobe checks on its own that the AVI decodes to 4 frames; it reports the count as a
    // string.
    RunResult probe =
        runProgram("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                               "stream=nb_read_frames,width,height", "-of", "json", dir.file("e.avi")});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.json()["streams"][0]["nb_read_frames"], "4");

    // --last is exclusive: first 2 and last 5 give frames 2, 3 and 4.
    r = cli({"convert", dir.file("v.mve"), dir.file("part.mve"), "--first", "2", "--last", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["frames"], 3);
    EXPECT_EQ(pixelSums(info(dir.file("part.mve"))), (std::vector<uint64_t>{sums[2], sums[3], sums[4]}));

    r = cli({"convert", dir.file("e.avi"), dir.file("back.mve")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(info(dir.file("back.mve"))["frames"], 4);

    // --frame 7 writes that single frame as a picture, so its pixel sum must equal sums[7].
    r = cli({"convert", dir.file("v.mve"), dir.file("f7.zrg"), "--frame", "7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(info(dir.file("f7.zrg"))["pixelSum"], sums[7]);

    EXPECT_EQ(cli({"convert", dir.file("v.mve"), dir.file("x.avi"), "--step", "0"}).exitCode, 2);
    // Frame 10 lies outside frames 0 to 9. --step with a .mve target and a .doc target are also
    // rejected.
    EXPECT_EQ(cli({"convert", dir.file("v.mve"), dir.file("x.zrg"), "--frame", "10"}).exitCode, 2);
    EXPECT_EQ(cli({"convert", dir.file("v.mve"), dir.file("x.mve"), "--step", "2"}).exitCode, 2);
    EXPECT_EQ(cli({"convert", dir.file("v.mve"), dir.file("x.doc")}).exitCode, 2);
    // An unreadable movie is an input error (exit 1), for info and for convert alike.
    writeFileText(dir.file("bad.mve"), "not a movie at all");
    r = cli({"info", dir.file("bad.mve")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not a readable movie file"), std::string::npos);
    EXPECT_EQ(cli({"convert", dir.file("bad.mve"), dir.file("x.avi")}).exitCode, 1);
}
