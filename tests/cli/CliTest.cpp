#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(Cli, VersionIsJson) {
    TempDir home;
    RunResult r = runCli({"--version"}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["version"], "4.54.0.0");
}

TEST(Cli, ExitCodesSeparateUsageFromInput) {
    TempDir home;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{}, 2},
        {{"no-such-command"}, 2},
        {{"info"}, 2},
        {{"info", "a", "b"}, 2},
        {{"info", home.file("missing.zrg")}, 1},
        {{"info", home.path().string()}, 1},
    };
    for (const auto& c : cases) {
        RunResult r = runCli(c.args, home.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << testing::PrintToString(c.args) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(Cli, UnknownFileTypeIsAnInputError) {
    TempDir home;
    writeFileText(home.file("notes.xyz"), "hello");
    RunResult r = runCli({"info", home.file("notes.xyz")}, home.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("unknown file type"), std::string::npos);
}

} // namespace
