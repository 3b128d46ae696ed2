#include "support/TestSupport.h"

#include "core/analysis/filters/RankFilters.h"
#include "core/image/CZRchildimage.h"

#include <gtest/gtest.h>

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
        {{"filter", "low", home.file("missing.zrg"), home.file("o.zrg")}, 1},
        {{"filter", "low", home.file("in.zrg"), home.file("no/such/dir/o.zrg")}, 1},
    };
    for (const auto& c : cases) {
        RunResult r = runCli(c.args, home.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << testing::PrintToString(c.args) << r.err;
    }
}

} // namespace
