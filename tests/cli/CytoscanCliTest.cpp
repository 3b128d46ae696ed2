// orvalis-cli cytoscan: a recording from disc and from a real FTP server.

#include "support/FtpTestServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {
const std::string Header = "<?xml version=\"1.0\"?>\n<HEADER>\n  <WIDTH>16</WIDTH>\n  <HEIGHT>8</HEIGHT>\n"
                           "  <NUMBER_OF_FRAMES>3</NUMBER_OF_FRAMES>\n  <MAGNIFICATION>0.75</MAGNIFICATION>\n"
                           "</HEADER>\n";

class CytoscanCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(served.path() / "rec");
        writeFileText(served.file("rec/a.hdr"), Header);
        writeFileBytes(served.file("rec/a.raw"), std::vector<uint8_t>(16 * 8 * 2 * 3, 0x40));
        std::filesystem::create_directories(home.path() / "in");
    }
    RunResult cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> all = env;
        all.push_back("ORVALIS_HOME=" + home.path().string());
        return runProgram(std::string(ORVALIS_BIN_DIR) + "/orvalis-cli", args, all);
    }
    void expectRecording(const nlohmann::json& j) {
        EXPECT_EQ(j["frames"], 3);
        EXPECT_EQ(j["width"], 16);
        EXPECT_EQ(j["height"], 8);
        EXPECT_EQ(j["fps"], 30.0);
        EXPECT_EQ(j["title"], "raw ops");
        EXPECT_EQ(j["calibrated"], true);
        EXPECT_EQ(j["xScale"], 0.75);
    }
    TempDir served, home;
};
} // namespace

TEST_F(CytoscanCliTest, FromDiscSavedAsVideoDocument) {
    const std::string out = home.file("a.dcs");
    RunResult r = cli({"cytoscan", served.file("rec/a.hdr"), "--save", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectRecording(r.json());
    EXPECT_EQ(r.json()["saved"], out);
    EXPECT_EQ(r.json()["moviePath"], home.file("a.mve"));
    RunResult info = cli({"info", out});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.json()["kind"], "video document");
    EXPECT_EQ(info.json()["fps"], 30.0);
    EXPECT_EQ(info.json()["xScale"], 0.75);
    EXPECT_EQ(info.json()["movie"]["frames"], 3);
    EXPECT_EQ(info.json()["movie"]["frameList"][2]["pixelSum"], 16 * 8 * (0x4040 >> 2 & 0xff));

    writeFileText(served.file("rec/zero.hdr"), "<?xml version=\"1.0\"?><H><WIDTH>0</WIDTH></H>");
    writeFileBytes(served.file("rec/zero.raw"), {1, 2, 3, 4});
    EXPECT_EQ(cli({"cytoscan", served.file("rec/zero.hdr")}).exitCode, 1);
    EXPECT_EQ(cli({"cytoscan", served.file("rec/a.hdr"), "--save", home.file("a.mve")}).exitCode, 2);
}

TEST_F(CytoscanCliTest, OverFtpWithThePasswordFromTheEnvironment) {
    FtpTestServer server(served.path().string(), "cyto", "Zq9secret");
    ASSERT_TRUE(server.running()) << server.problem();
    const std::string url = "ftp://cyto@127.0.0.1:" + std::to_string(server.port()) + "/rec/a.hdr";
    const std::string into = home.file("in");
    RunResult r = cli({"cytoscan", url, "--into", into}, {"ORVALIS_FTP_PASSWORD=Zq9secret"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectRecording(r.json());
    EXPECT_EQ(r.json()["header"], into + "/a.hdr");
    EXPECT_TRUE(std::filesystem::exists(into + "/a.raw"));

    RunResult wrong = cli({"cytoscan", url, "--into", into}, {"ORVALIS_FTP_PASSWORD=nope"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("No FTP connection."), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.err.find("nope"), std::string::npos);
    // A password on the command line is refused before anything is sent.
    const std::string withPassword =
        "ftp://cyto:Zq9secret@127.0.0.1:" + std::to_string(server.port()) + "/rec/a.hdr";
    EXPECT_EQ(cli({"cytoscan", withPassword, "--into", into}).exitCode, 2);
    // The log never holds the password.
    EXPECT_EQ(readFileText(home.file("orvalis.log")).find("Zq9secret"), std::string::npos);
}
