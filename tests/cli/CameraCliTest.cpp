// orvalis-cli with cameras: the device list and recordings from the synthetic camera.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
class CameraCliTest : public ::testing::Test {
protected:
    RunResult cli(const std::vector<std::string>& args) { return runCli(args, dir.path().string()); }
    TempDir dir;
};

TEST_F(CameraCliTest, ListsTheDevicesAndTheOneChosen) {
    RunResult r = cli({"camera", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = r.json();
    EXPECT_TRUE(j["devices"].is_array());
    EXPECT_EQ(j["devicename"], "corvex3.0 ");
    // No camera on a build machine: nothing is chosen; with one, the first.
    if (j["devices"].empty())
        EXPECT_TRUE(j["chosen"].is_null());
    else
        EXPECT_EQ(j["chosen"]["index"], 0);
    EXPECT_EQ(cli({"camera", "grab"}).exitCode, 2);
}

TEST_F(CameraCliTest, RecordsFromTheSyntheticCameraIntoEachKindOfFile) {
    struct Case {
        std::vector<std::string> args;
        int frames;
    };
    const Case cases[] = {
        {{"record", dir.file("a.mve"), "--frames", "12", "--device", "synthetic"}, 12},
        {{"record", dir.file("b.avi"), "--frames", "8", "--device", "synthetic", "--skip", "2"}, 8},
        {{"record", dir.file("c.mve"), "--frames", "6", "--device", "synthetic", "--memory"}, 6},
        {{"record", dir.file("d.avi"), "--memory", "--frames", "5", "--device", "synthetic"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        RunResult r = cli(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json j = r.json();
        EXPECT_EQ(j["frames"], c.frames);
        EXPECT_EQ(j["device"], "synthetic");
        EXPECT_GE(j["dropped"].get<int>(), 0);
        EXPECT_GT(j["seconds"].get<double>(), 0);
        EXPECT_GT(j["fps"].get<double>(), 0);
        RunResult info = cli({"info", c.args[1]});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        EXPECT_EQ(info.json()["frames"], c.frames);
        EXPECT_EQ(info.json()["width"], 1280);
        EXPECT_EQ(info.json()["height"], 960);
    }
    // The log says the frames were made up.
    EXPECT_NE(readFileText(dir.file("orvalis.log")).find("SYNTHETIC camera"), std::string::npos);
}

TEST_F(CameraCliTest, RefusesWhatItCannotRecord) {
    writeFileText(dir.file("taken.mve"), "mine");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"record", dir.file("taken.mve"), "--frames", "3", "--device", "synthetic"}, 1},
        {{"record", dir.file("x.bmp"), "--frames", "3", "--device", "synthetic"}, 2},
        {{"record", dir.file("x.mve"), "--frames", "0", "--device", "synthetic"}, 2},
        {{"record", dir.file("x.mve"), "--frames", "3", "--skip", "-1"}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(cli(c.args).exitCode, c.exitCode) << c.args[1];
    EXPECT_EQ(readFileText(dir.file("taken.mve")), "mine");
}
} // namespace
