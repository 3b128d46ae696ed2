#include "support/TestSupport.h"

#include "core/analysis/filters/RankFilters.h"
#include "core/image/CZRchildimage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>

namespace {

void writeNoise(const std::string& path, int width, int height) {
    CZRimage image(width, height, 0, FieldMode::Frame, ColourSet::Grey);
    std::mt19937 rng(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.row(y)[x] = uint8_t(rng());
    ASSERT_TRUE(image.save(path));
}

TEST(FilterCli, RunsOnTheRoiAndReportsTheHistory) {
    TempDir home;
    writeNoise(home.file("in.zrg"), 40, 30);
    RunResult r = runCli(
        {"filter", "min3x3", home.file("in.zrg"), home.file("out.zrg"), "--roi", "5,6,25,20"}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = r.json();
    EXPECT_EQ(j["op"], "min3x3");
    EXPECT_EQ(j["width"], 40);
    EXPECT_EQ(j["roi"], nlohmann::json({5, 6, 25, 20}));
    EXPECT_EQ(j["history"], "min3x3 ROI (5,6)-(25,20).\r\n");

    CZRimage in, out;
    ASSERT_TRUE(in.load(home.file("in.zrg")));
    ASSERT_TRUE(out.load(home.file("out.zrg")));
    auto child = in.childOf(5, 6, 25, 20);
    Min3x3(*child);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(out.row(y)[x], in.row(y)[x]) << x << "," << y;
}

TEST(FilterCli, OptionsAndStoredDefaults) {
    TempDir home;
    writeNoise(home.file("in.zrg"), 32, 24);
    struct Case {
        std::vector<std::string> extra;
        std::string history;
    } cases[] = {
        {{"low"}, "Low pass (5x5)\r\n"},
        {{"high", "--window", "9"}, "High pass (9x9)\r\n"},
        {{"blur", "--sigma", "2.0"}, "blur sigma 2.0\r\n"},
        {{"gainoffset", "--gain", "2", "--offset", "-10"}, "(x 2.00 + -10.0)\r\n"},
        {{"custom", "--kernel", "0,0,0,0,1,0,0,0,0", "--factor", "1", "--offset", "0"}, "custom filter\r\n"},
        {{"bin"}, "binned\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"filter", c.extra[0], home.file("in.zrg"), home.file("out.bmp")};
        args.insert(args.end(), c.extra.begin() + 1, c.extra.end());
        RunResult r = runCli(args, home.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.json()["history"], c.history);
    }
}

TEST(FilterCli, BadArgumentsAndFiles) {
    TempDir home;
    writeNoise(home.file("in.zrg"), 16, 16);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"filter", "sharpen", home.file("in.zrg"), home.file("o.zrg")}, 2},
        {{"filter", "custom", home.file("in.zrg"), home.file("o.zrg"), "--kernel", "1,2,3"}, 2},
        {{"filter", "low", home.file("in.zrg"), home.file("o.zrg"), "--roi", "1,2"}, 2},
        {{"filter", "low", home.file("in.zrg"), home.file("o.zrg"), "--roi", "20,20,30,30"}, 2}, // outside
        {{"filter", "low", home.file("in.zrg"), home.file("o.zrg"), "--roi", "2,2,2,9"}, 2},     // empty
        {{"filter", "low", home.file("missing.zrg"), home.file("o.zrg")}, 1},
        {{"filter", "low", home.file("in.zrg"), home.file("no/such/dir/o.zrg")}, 1},
    };
    for (const auto& c : cases) {
        RunResult r = runCli(c.args, home.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << testing::PrintToString(c.args) << r.err;
    }
}

TEST(FilterCli, NumbersOutOfRangeAreWrongUsage) {
    TempDir home;
    writeNoise(home.file("in.zrg"), 16, 16);
    const std::vector<std::vector<std::string>> cases = {
        {"low", "--window", "-5"},
        {"low", "--window", "0"},
        {"high", "--window", "70000"},
        {"low", "--window", "1e20"},
        {"low", "--window", "2.5"},
        {"sml", "--window", "nan"},
        {"threshold", "--level", "256"},
        {"threshold", "--level", "-1"},
        {"blur", "--sigma", "-1"},
        {"blur", "--sigma", "0"},
        {"blur", "--sigma", "abc"},
        {"blur", "--sigma", "1e9"},
        {"gainoffset", "--gain", "-1"},
        {"gainoffset", "--gain", "inf"},
        {"gainoffset", "--offset", "1e9"},
        {"custom", "--factor", "nan"},
        {"custom", "--offset", "0.5"},
        {"custom", "--offset", "1e12"},
        {"custom", "--kernel", "0,0,0,0,1e7,0,0,0,0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"filter", c[0], home.file("in.zrg"), home.file("out.zrg")};
        args.insert(args.end(), c.begin() + 1, c.end());
        RunResult r = runCli(args, home.path());
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(c) << r.out;
        EXPECT_TRUE(r.out.empty()) << testing::PrintToString(c);
    }
    EXPECT_FALSE(std::filesystem::exists(home.file("out.zrg")));
    // The edges of the ranges are taken.
    for (const std::vector<std::string>& c : std::vector<std::vector<std::string>>{
             {"low", "--window", "1"}, {"threshold", "--level", "255"}, {"gainoffset", "--gain", "0"}}) {
        std::vector<std::string> args = {"filter", c[0], home.file("in.zrg"), home.file("ok.zrg")};
        args.insert(args.end(), c.begin() + 1, c.end());
        EXPECT_EQ(runCli(args, home.path()).exitCode, 0) << testing::PrintToString(c);
    }
}

TEST(OtherCli, NumbersOutOfRangeAreWrongUsage) {
    TempDir home;
    const std::vector<std::vector<std::string>> cases = {
        {"synth", "image", home.file("s.zrg"), "--width", "1e20"},
        {"synth", "image", home.file("s.zrg"), "--height", "0"},
        {"synth", "image", home.file("s.zrg"), "--blur", "nan"},
        {"synth", "image", home.file("s.zrg"), "--seed", "-1"},
        {"find-capillaries", home.file("s.zrg"), "--scale", "1e300,1"},
        {"voronoi", home.file("d.cs1"), "--list", "1e20"},
        {"chart", "export", home.file("c.zr1"), home.file("c.txt"), "--from", "nan", "--to", "1"},
        {"chart", "import", home.file("c.txt"), home.file("c.zr1"), "--type", "text", "--columns", "0"},
        {"chart", "import", home.file("c.txt"), home.file("c.zr1"), "--type", "text", "--rows", "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(runCli(c, home.path()).exitCode, 2) << testing::PrintToString(c);
}

} // namespace
