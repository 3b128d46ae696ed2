// orvalis-cli amc: movement correction of a movie file, its report and the
// corrected video.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {
// Each test gets its own TempDir; cli runs the program with that folder's path, and dir.file names
// files inside it.
class AmcCliTest : public ::testing::Test {
protected:
    RunResult cli(const std::vector<std::string>& args) { return runCli(args, dir.path().string()); }
    TempDir dir;
};
} // namespace

TEST_F(AmcCliTest, CorrectsAShakenVideoAndReportsWhatItDid) {
    const std::string movie = dir.file("shaken.mve");
    // An 8-frame 160 by 120 movie shaken by 2, with no flow and a fixed seed; the test reads its
    // true frame offsets from the ".truth.json" file written beside it.
    ASSERT_EQ(cli({"synth", "video", movie, "--frames", "8", "--width", "160", "--height", "120", "--shake",
                   "2", "--flow", "0", "--seed", "2"})
                  .exitCode,
              0);
    const nlohmann::json truth = nlohmann::json::parse(readFileText(movie + ".truth.json"));
    struct Case {
        std::vector<std::string> options;
        std::string engine;
    };
    // The four runs cover the default engine, block against the first frame, and regions with and
    // without a region list; every run must find the same offsets.
    const Case cases[] = {{{}, "whole"},
                          {{"--engine", "block", "--base", "first"}, "block"},
                          {{"--engine", "regions"}, "whole"}, // no regions: the whole image
                          {{"--engine", "regions", "--regions", "40,30,120,90,0"}, "regions"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        std::vector<std::string> args = {"amc", movie};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = cli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json out = r.json();
        EXPECT_EQ(out["frames"], 8);
        EXPECT_EQ(out["engine"], c.engine);
        EXPECT_EQ(out["log"], movie + ".amclog.txt");
        EXPECT_TRUE(std::filesystem::exists(movie + ".amclog.txt"));
        EXPECT_TRUE(out["failed"].empty());
        ASSERT_EQ(out["offsets"].size(), 8u);
        // The offsets must equal the truth exactly, x then y for each frame, with no tolerance.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(out["offsets"][i][0], truth["frameList"][i]["x"]) << i;
            EXPECT_EQ(out["offsets"][i][1], truth["frameList"][i]["y"]) << i;
        }
    }
    // The offsets kept in a video document, which a later run reads again.
    const std::string saved = dir.file("steady.dcs");
    RunResult kept = cli({"amc", movie, "--save", saved});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(kept.json()["saved"], saved);
    RunResult info = cli({"info", saved});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(info.json()["movie"]["frameList"][i]["x"], truth["frameList"][i]["x"]) << i;
        EXPECT_EQ(info.json()["movie"]["frameList"][i]["y"], truth["frameList"][i]["y"]) << i;
    }
    // Running block on the saved document must report the same offsets as the run that saved it.
    RunResult again = cli({"amc", saved, "--engine", "block"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.json()["offsets"], kept.json()["offsets"]);

    // Part of the range, and the corrected video.
    RunResult r = cli({"amc", movie, "--first", "2", "--last", "5", "--save", dir.file("steady.avi")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["saved"], dir.file("steady.avi"));
    EXPECT_TRUE(std::filesystem::file_size(dir.file("steady.avi")) > 0);
}

TEST_F(AmcCliTest, WrongUsageAndBadInput) {
    const std::string movie = dir.file("v.mve");
    ASSERT_EQ(cli({"synth", "video", movie, "--frames", "3", "--width", "64", "--height", "48"}).exitCode, 0);
    // Each of these is a usage error and must exit with 2: an unknown engine, an unknown base, a
    // ".txt" input, a region list of three numbers, and saving as ".mve".
    for (const std::vector<std::string>& args : {std::vector<std::string>{"amc", movie, "--engine", "fast"},
                                                 {"amc", movie, "--base", "last"},
                                                 {"amc", dir.file("v.txt")},
                                                 {"amc", movie, "--regions", "1,2,3"},
                                                 {"amc", movie, "--save", "x.mve"}})
        EXPECT_EQ(cli(args).exitCode, 2) << args.back();
    // Input that passes the usage checks but fails while running exits with 1: a file that is not
    // a movie, and a region list whose fifth field is 7.
    writeFileText(dir.file("bad.mve"), "not a movie");
    EXPECT_EQ(cli({"amc", dir.file("bad.mve")}).exitCode, 1);
    EXPECT_EQ(cli({"amc", movie, "--engine", "regions", "--regions", "0,0,8,8,7"}).exitCode, 1);
}
