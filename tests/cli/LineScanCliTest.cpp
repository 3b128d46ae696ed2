// orvalis-cli linescan over a synthetic video with flowing blood, and info of the saved scan.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace {
class LineScanCliTest : public ::testing::Test {
protected:
    RunResult cli(const std::vector<std::string>& args) { return runCli(args, dir.path().string()); }

    // A 160 x 120 video of 60 frames; the line runs up the lower part of the
    // first limb of the second loop (a third of its centre line, well short
    // of the apex), long enough for a gap of 5 rows; its blood flows at 75
    // points per second, inside the Hough's default range (from 50). Returns
    // the truth in points per second.
    double makeVideo(const std::string& name, std::string& line) {
        RunResult r = cli({"synth", "video", dir.file(name), "--frames", "60", "--width", "160", "--height",
                           "120", "--seed", "3", "--flow", "3"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(dir.file(name) + ".truth.json");
        const nlohmann::json truth = nlohmann::json::parse(in);
        const nlohmann::json& loop = truth["loops"][1];
        const auto& points = loop["centreLine"];
        const double x = points[0][0], y = points[0][1];
        const auto& end = points[points.size() / 3];
        const double x1 = end[0], y1 = end[1];
        line = std::to_string(int(std::lround(x))) + "," + std::to_string(int(std::lround(y))) + "," +
               std::to_string(int(std::lround(x1))) + "," + std::to_string(int(std::lround(y1)));
        return double(loop["speed"]) * double(loop["direction"]) * double(truth["fps"]);
    }
    TempDir dir;
};
} // namespace

TEST_F(LineScanCliTest, VelocitiesOfEveryMethodAndTheSavedScan) {
    std::string line;
    const double truth = makeVideo("v.mve", line);
    RunResult r = cli({"linescan", dir.file("v.mve"), "--line", line, "--width", "3", "--gap", "5", "--save",
                       dir.file("s.zrl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = r.json();
    EXPECT_EQ(j["rows"], 60);
    EXPECT_NEAR(double(j["timePerRow"]), 1.0 / 30, 1e-12);
    EXPECT_EQ(j["velocities"].size(), 60u);
    EXPECT_EQ(j["correlation"].size(), 60u);
    EXPECT_EQ(j["velocities"][0], -1.0);
    EXPECT_NEAR(double(j["velocity"]), truth, std::fabs(truth) * 0.05);
    EXPECT_EQ(j["calibratedVelocity"], j["velocity"]);
    EXPECT_EQ(j["units"], "um/s");

    r = cli({"linescan", dir.file("v.mve"), "--line", line, "--width", "3", "--method", "hough"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.json()["houghLines"].empty());
    EXPECT_NEAR(double(r.json()["velocity"]), truth, std::fabs(truth) * 0.05);

    // A video document's frames, here negated: the same streaks, the same velocities.
    ASSERT_EQ(cli({"video", dir.file("v.mve"), "negative", "--save", dir.file("v.dcs")}).exitCode, 0);
    r = cli({"linescan", dir.file("v.dcs"), "--line", line, "--width", "3", "--gap", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NEAR(double(r.json()["velocity"]), double(j["velocity"]), std::fabs(truth) * 0.01);

    r = cli({"info", dir.file("s.zrl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["kind"], "linescan");
    EXPECT_EQ(r.json()["version"], 11);
    EXPECT_EQ(r.json()["rows"], 60);
    EXPECT_EQ(r.json()["settings"]["gap"], 5);
}

TEST_F(LineScanCliTest, WrongUsageAndInput) {
    std::string line;
    makeVideo("v.mve", line);
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    const Case cases[] = {
        {{"linescan", dir.file("v.mve")}, 2},
        {{"linescan", dir.file("v.mve"), "--line", "1,2,3"}, 2},
        {{"linescan", dir.file("v.mve"), "--line", line, "--method", "fft"}, 2},
        {{"linescan", dir.file("v.mve"), "--line", line, "--gap", "0"}, 2},
        {{"linescan", dir.file("none.mve"), "--line", line}, 1},
        {{"linescan", dir.file("v.mve"), "--line", "5,5,5,5"}, 1},
        {{"linescan", dir.file("v.mve"), "--line", line, "--first", "70"}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(cli(c.args).exitCode, c.exit) << c.args.back();
    writeFileText(dir.file("bad.zrl"), "not a scan");
    EXPECT_EQ(cli({"info", dir.file("bad.zrl")}).exitCode, 1);
}
