// orvalis-cli fcf: results rows per block of a synthetic video, the saved
// FCF documents, and wrong usage.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {
class FcfCliTest : public ::testing::Test {
protected:
    RunResult cli(const std::vector<std::string>& args) { return runCli(args, dir.path().string()); }
    TempDir dir;
};
} // namespace

TEST_F(FcfCliTest, RowsPerBlockAndSavedDocuments) {
    const std::string movie = dir.file("flow.mve");
    ASSERT_EQ(cli({"synth", "video", movie, "--frames", "12", "--width", "64", "--height", "48", "--flow",
                   "2", "--seed", "3"})
                  .exitCode,
              0);
    RunResult r = cli(
        {"fcf", movie, "--block", "5", "--threshold", "1", "--gain", "4", "--save", dir.file("out.zrfcf")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json out = r.json();
    EXPECT_EQ(out["frames"], 12);
    ASSERT_EQ(out["blocks"].size(), 3u);
    const int bounds[3][2] = {{0, 5}, {5, 10}, {10, 12}};
    for (size_t i = 0; i < 3; ++i) {
        const nlohmann::json& b = out["blocks"][i];
        EXPECT_EQ(b["first"], bounds[i][0]);
        EXPECT_EQ(b["last"], bounds[i][1]);
        EXPECT_EQ(b["title"],
                  "flow.mve FCF-" + std::to_string(bounds[i][0]) + "-" + std::to_string(bounds[i][1]));
        EXPECT_EQ(b["threshold"], 1.0);
        for (const char* key : {"filename", "units", "width", "height", "area", "fcf", "fcdPercent", "flux",
                                "conc", "threshold", "rmsAv", "rmsArea"})
            EXPECT_TRUE(b.contains(key)) << key;
        const std::string saved = b["saved"];
        EXPECT_TRUE(std::filesystem::exists(saved));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(saved).replace_extension(".zrrawfcf")));
        EXPECT_EQ(b["filename"], std::filesystem::path(saved).filename().string());
    }
    EXPECT_EQ(out["blocks"][0]["width"], 64.0);
    EXPECT_GT(out["blocks"][0]["fcdPercent"].get<double>(), 0.0);

    // info reads a saved document back with the same figures.
    RunResult info = cli({"info", out["blocks"][0]["saved"].get<std::string>()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.json()["kind"], "fcf");
    EXPECT_EQ(info.json()["version"], 1001);
    EXPECT_EQ(info.json()["width"], 64);
    EXPECT_DOUBLE_EQ(info.json()["results"]["fcdPercent"].get<double>(),
                     out["blocks"][0]["fcdPercent"].get<double>());

    // Without --block the whole video is one block.
    RunResult whole = cli({"fcf", movie, "--threshold", "1"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.json()["blocks"].size(), 1u);
}

TEST_F(FcfCliTest, WrongUsageAndBadInput) {
    const std::string movie = dir.file("flow.mve");
    ASSERT_EQ(cli({"synth", "video", movie, "--frames", "3", "--width", "64", "--height", "48"}).exitCode, 0);
    EXPECT_EQ(cli({"fcf", movie, "--block", "0"}).exitCode, 2);
    EXPECT_EQ(cli({"fcf", movie, "--save", dir.file("x.bmp")}).exitCode, 2);
    EXPECT_EQ(cli({"fcf", dir.file("missing.mve")}).exitCode, 1);
    EXPECT_EQ(cli({"fcf", dir.file("x.txt")}).exitCode, 2);
}
