// orvalis-cli with videos: one frame-wide command saved as a video document,
// and `info` of the document with its movie.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
class VideoCliTest : public ::testing::Test {
protected:
    // Before each test an 8-frame 64 x 48 movie is synthesised as in.mve. The ASSERT stops the
    // test if synthesis fails.
    void SetUp() override {
        RunResult r = cli({"synth", "video", dir.file("in.mve"), "--frames", "8", "--width", "64", "--height",
                           "48", "--seed", "5"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    RunResult cli(const std::vector<std::string>& args) { return runCli(args, dir.path().string()); }
    nlohmann::json info(const std::string& file) {
        RunResult r = cli({"info", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0 ? r.json() : nlohmann::json{};
    }
    static std::vector<uint64_t> sums(const nlohmann::json& movie) {
        std::vector<uint64_t> out;
        for (const auto& f : movie["frameList"]) out.push_back(f["pixelSum"]);
        return out;
    }
    TempDir dir;
};
} // namespace

TEST_F(VideoCliTest, AFilterOverARangeIsSavedAsAVideoDocumentWithItsMovie) {
    const nlohmann::json before = info(dir.file("in.mve"));
    // Frames 2 to 4 are inverted (--last is exclusive), and the movie is saved next to the
    // document as out.mve.
    RunResult r = cli({"video", dir.file("in.mve"), "negative", "--first", "2", "--last", "5", "--save",
                       dir.file("out.dcs")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["frames"], 3);
    EXPECT_EQ(r.json()["moviePath"], dir.file("out.mve"));
    EXPECT_EQ(r.json()["history"], "Invert\r\n");

    const nlohmann::json doc = info(dir.file("out.dcs"));
    EXPECT_EQ(doc["kind"], "video document");
    EXPECT_EQ(doc["version"], 6);
    EXPECT_EQ(doc["moviePath"], dir.file("out.mve"));
    ASSERT_EQ(doc["movie"]["frames"], 3);
    // Inverted: each pixel sum becomes 255 * pixels - the sum it had.
    const uint64_t pixels = 64 * 48;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sums(doc["movie"])[size_t(i)], 255 * pixels - sums(before)[size_t(2 + i)]) << i;
    // The input stays as it was, and no temporary is left.
    EXPECT_EQ(sums(info(dir.file("in.mve"))), sums(before));
    // inA.mve must not remain after the run.
    EXPECT_FALSE(std::filesystem::exists(dir.file("inA.mve")));

    // A document goes in as well: deleting its frames 0 and 1.
    r = cli({"video", dir.file("out.dcs"), "delete-selected", "--first", "0", "--last", "2", "--save",
             dir.file("short.dcs")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(info(dir.file("short.dcs"))["movie"]["frames"], 1);
}

TEST_F(VideoCliTest, WrongUsageAndBadInput) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"video", "IN", "negative"}, 2},                                  // no --save
        {{"video", "IN", "negative", "--save", "x.mve"}, 2},               // not a document
        {{"video", "IN", "nonsense", "--save", "OUT"}, 2},                 //
        {{"video", "IN", "delete-selected", "--save", "OUT"}, 2},          // no range
        {{"video", "IN", "negative", "--first", "9", "--save", "OUT"}, 2}, // outside the movie
        {{"video", "IN", "negative", "--first", "4", "--last", "2", "--save", "OUT"}, 2},
        {{"video", "IN", "bin", "--save", "OUT"}, 2},
        {{"video", "missing.mve", "negative", "--save", "OUT"}, 1},
        {{"video", "IN", "subtract-image", "missing.bmp", "--save", "OUT"}, 1},
        {{"video", "IN", "subtract-trace", "--first", "3", "--last", "4", "--save", "OUT"}, 1}, // one frame
    };
    // The IN and OUT placeholders are replaced by paths in the temporary directory. Every case
    // targets the same o.dcs, and it must not exist after any failed run.
    for (Case& c : cases) {
        for (std::string& a : c.args) {
            if (a == "IN") a = dir.file("in.mve");
            if (a == "OUT") a = dir.file("o.dcs");
            if (a == "missing.mve" || a == "missing.bmp") a = dir.file(a);
        }
        RunResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2] << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("o.dcs"))) << c.args[2];
    }
    // A file that is not a video document makes info fail with exit code 1.
    writeFileText(dir.file("bad.dcs"), "not a video");
    EXPECT_EQ(cli({"info", dir.file("bad.dcs")}).exitCode, 1);
}
