// The FTP client against a real server (pyftpdlib on 127.0.0.1): login,
// listings, previews, fetches in text and binary mode, and their failures.

#include "core/cytoscan/CytoscanImport.h"
#include "core/cytoscan/FtpClient.h"
#include "core/cytoscan/FtpFetchRun.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/SettingsStore.h"
#include "support/FtpTestServer.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {
// The password holds a blank, so the login path is exercised with a password of more than one
// word.
const char* const User = "cyto";
const char* const Password = "s3cret pw";
// A header of width 16, height 8, 4 frames and magnification 1.5. The fetch test expects the
// import to report 4 frames and an x scale of 1.5 from these tags. The paired .raw files are
// 16*8*2*4 = 1024 bytes, the header's width, height and frame count times 2.
const std::string HeaderText =
    "<?xml version=\"1.0\"?>\n<HEADER>\n  <WIDTH>16</WIDTH>\n  <HEIGHT>8</HEIGHT>\n"
    "  <NUMBER_OF_FRAMES>4</NUMBER_OF_FRAMES>\n  <MAGNIFICATION>1.5</MAGNIFICATION>\n"
    "</HEADER>\n";

// Frames whose bytes include line ends, which a text-mode transfer would change.
std::vector<uint8_t> rawBytes(size_t n) {
    // Each byte is chosen in this order. A multiple of 7 gives '\n', so i=0, 7 and 35 are '\n'.
    // Otherwise a multiple of 5 gives '\r', as for i=5. Every other byte is (i*13)&3, a value from
    // 0 to 3; for example, i=1 gives 13&3 = 1.
    std::vector<uint8_t> raw(n);
    for (size_t i = 0; i < n; ++i) raw[i] = uint8_t(i % 7 == 0 ? '\n' : i % 5 == 0 ? '\r' : (i * 13) & 0x03);
    return raw;
}

// The served tree and the server are static, built once and shared by every test in the suite.
// Each test gets its own home folder, settings, process-state guard, FTP settings and client.
class FtpServerTest : public ::testing::Test {
protected:
    // The tree is written before the server starts. It holds a complete a.hdr/a.raw pair and
    // lonely.hdr with no .raw beside it. big.raw and long.txt are each 10000 bytes, more than a
    // preview reads. Folder and file names contain blanks.
    static void SetUpTestSuite() {
        served = new TempDir;
        fs::create_directories(served->path() / "rec");
        fs::create_directories(served->path() / "Patient A" / "visit 1");
        writeFileText(served->file("rec/a.hdr"), HeaderText);
        writeFileBytes(served->file("rec/a.raw"), rawBytes(16 * 8 * 2 * 4));
        writeFileText(served->file("rec/lonely.hdr"), HeaderText);
        writeFileBytes(served->file("rec/big.raw"), rawBytes(10000));
        writeFileText(served->file("rec/long.txt"), std::string(10000, 'x'));
        writeFileText(served->file("Patient A/visit 1/b c.hdr"), HeaderText);
        writeFileBytes(served->file("Patient A/visit 1/b c.raw"), rawBytes(16 * 8 * 2 * 4));
        // If the server cannot start, SetUp fails each test with problem() as the message instead
        // of running against nothing.
        server = new FtpTestServer(served->path().string(), User, Password);
    }
    static void TearDownTestSuite() {
        // The server is deleted before the folder it serves.
        delete server;
        delete served;
    }
    void SetUp() override {
        // ASSERT stops this test here when the shared server is not running.
        ASSERT_TRUE(server->running()) << server->problem();
        useTestSettings(home);
        fs::create_directories(local());
        // Only the address, the port of the running server and the user are stored; the password
        // is passed to each connect call separately.
        settingsFor.server = "127.0.0.1";
        settingsFor.port = server->port();
        settingsFor.username = User;
    }
    // The fetch target lies inside this test's own home folder, so it starts empty in every test,
    // as the is_empty check relies on.
    std::string local() const { return home.file("local"); }
    FtpClient::Connect connect(const std::string& password = Password) {
        return client.connect(settingsFor, password);
    }

    static TempDir* served;
    static FtpTestServer* server;
    TempDir home;
    ProcessStateGuard guard;
    FtpSettings settingsFor;
    FtpClient client;
};
// Both pointers stay null until SetUpTestSuite runs.
TempDir* FtpServerTest::served = nullptr;
FtpTestServer* FtpServerTest::server = nullptr;

// Sorting makes the comparisons independent of the order in which the server lists entries.
std::vector<std::string> names(const std::vector<FtpEntry>& entries, bool folders) {
    std::vector<std::string> out;
    for (const FtpEntry& e : entries)
        if (e.folder == folders) out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

TEST_F(FtpServerTest, ListsFoldersAndFilesOnTheStoredPort) {
    ASSERT_EQ(connect(), FtpClient::Connect::Connected) << client.lastError();
    std::vector<FtpEntry> entries;
    ASSERT_TRUE(client.list("/", entries)) << client.lastError();
    // The root holds only the two folders and no files.
    EXPECT_EQ(names(entries, true), (std::vector<std::string>{"Patient A", "rec"}));
    EXPECT_TRUE(names(entries, false).empty());
    ASSERT_TRUE(client.list("/rec", entries));
    EXPECT_EQ(names(entries, false),
              (std::vector<std::string>{"a.hdr", "a.raw", "big.raw", "lonely.hdr", "long.txt"}));
    ASSERT_TRUE(client.list("/Patient A/visit 1", entries));
    EXPECT_EQ(names(entries, false), (std::vector<std::string>{"b c.hdr", "b c.raw"}));
    // A fresh listing each time: a file that appears is seen at once.
    writeFileText(served->file("rec/new.hdr"), HeaderText);
    ASSERT_TRUE(client.list("/rec", entries));
    // Six entries: the five written in SetUpTestSuite plus new.hdr.
    EXPECT_EQ(names(entries, false).size(), 6u);
    // The served tree is shared by all tests, so the extra file is removed to leave the listing of
    // /rec at five for the other tests.
    fs::remove(served->file("rec/new.hdr"));
    EXPECT_FALSE(client.list("/no such folder", entries));
}

TEST_F(FtpServerTest, LoginFailuresLeaveNoConnection) {
    EXPECT_EQ(connect("wrong"), FtpClient::Connect::Failed);
    EXPECT_FALSE(client.connected());
    // The rejected password must not appear in the error text.
    EXPECT_EQ(client.lastError().find("wrong"), std::string::npos);
    std::vector<FtpEntry> entries;
    EXPECT_FALSE(client.list("/", entries));

    settingsFor.port = freeLocalPort(); // nothing listens there
    EXPECT_EQ(connect(), FtpClient::Connect::Failed);
    settingsFor.server.clear();
    // An empty server name gives its own result and sets the error to BadFtpUrlText.
    EXPECT_EQ(connect(), FtpClient::Connect::EmptyServer);
    EXPECT_EQ(client.lastError(), BadFtpUrlText);

    // Reconnecting with the right settings works on the same client.
    settingsFor.server = "127.0.0.1";
    settingsFor.port = server->port();
    EXPECT_EQ(connect(), FtpClient::Connect::Connected) << client.lastError();
}

TEST_F(FtpServerTest, PreviewReadsTheFirst4095Bytes) {
    ASSERT_EQ(connect(), FtpClient::Connect::Connected);
    std::string bytes;
    ASSERT_TRUE(client.preview("/rec/long.txt", bytes)) << client.lastError();
    // long.txt is 10000 'x', so the preview is exactly FtpPreviewBytes of them.
    EXPECT_EQ(bytes, std::string(FtpPreviewBytes, 'x'));
    ASSERT_TRUE(client.preview("/rec/big.raw", bytes)) << client.lastError();
    // Only bounds are checked for big.raw, whose '\r' and '\n' bytes may change in a text-mode
    // transfer, so its size need not equal FtpPreviewBytes.
    EXPECT_LE(bytes.size(), FtpPreviewBytes);
    EXPECT_GT(bytes.size(), FtpPreviewBytes / 2);
    // Text mode: the line ends of this computer.
    ASSERT_TRUE(client.preview("/Patient A/visit 1/b c.hdr", bytes)) << client.lastError();
    EXPECT_EQ(bytes, HeaderText);
    EXPECT_FALSE(client.preview("/rec/missing.hdr", bytes));
}

TEST_F(FtpServerTest, FetchesHeaderAsTextAndFramesAsTheyAreWithoutOverwriting) {
    ASSERT_EQ(connect(), FtpClient::Connect::Connected);
    // The run takes the client's login, the remote header path and the local folder, and is driven
    // through start, a step loop and finish.
    FtpFetchRun run(client.login(), "/rec/a.hdr", local());
    ASSERT_TRUE(run.start()) << run.error();
    int steps = 0;
    // step() returns true while transfer work remains; progress must stay within 0 to 1
    // throughout.
    while (run.step()) {
        ++steps;
        EXPECT_GE(run.progress(), 0.0);
        EXPECT_LE(run.progress(), 1.0);
    }
    ASSERT_TRUE(run.finish()) << run.error();
    EXPECT_EQ(run.localPath(), local() + "/a.hdr");
    // The second path is the header's path with .raw in place of .hdr.
    EXPECT_EQ(run.localSecondPath(), local() + "/a.raw");
    // Frames are compared byte for byte, so their line-end bytes must arrive unchanged.
    EXPECT_EQ(readFileBytes(run.localSecondPath()), readFileBytes(served->file("rec/a.raw")));
    EXPECT_EQ(readFileText(run.localPath()), HeaderText);
    // A successful fetch stores the remote path under the "ftp" section; FetchFailuresSayWhichFile
    // checks that a failed fetch leaves it alone.
    EXPECT_EQ(settings().getString("ftp", "path", ""), "/rec/a.hdr");

    CZRMovie movie;
    CytoscanImport result;
    ASSERT_TRUE(importCytoscan(run.localPath(), movie, result)) << result.error;
    EXPECT_EQ(result.frames, 4);
    EXPECT_EQ(result.xScale, 1.5);

    // The same recording again: a numbered pair beside the first, which stays.
    writeFileText(local() + "/a-1.raw", "in the way");
    FtpFetchRun again(client.login(), "/rec/a.hdr", local());
    ASSERT_TRUE(again.runAll()) << again.error();
    EXPECT_EQ(again.localPath(), local() + "/a-2.hdr");
    EXPECT_EQ(again.localSecondPath(), local() + "/a-2.raw");
    EXPECT_EQ(readFileText(local() + "/a-1.raw"), "in the way");
    EXPECT_EQ(readFileBytes(local() + "/a.raw"), readFileBytes(served->file("rec/a.raw")));
}

TEST_F(FtpServerTest, FetchFailuresSayWhichFile) {
    ASSERT_EQ(connect(), FtpClient::Connect::Connected);
    // A known value is stored first, so the last check can show that none of the failed fetches
    // overwrote it.
    settings().setString("ftp", "path", "/before");
    FtpFetchRun lonely(client.login(), "/rec/lonely.hdr", local());
    EXPECT_FALSE(lonely.runAll());
    // The header arrived but its .raw is missing, so the error names the second file.
    EXPECT_EQ(lonely.error(), ErrorGettingSecondFileText);
    EXPECT_TRUE(fs::exists(local() + "/lonely.hdr")); // what arrived stays
    EXPECT_FALSE(fs::exists(local() + "/lonely.raw"));

    FtpFetchRun missing(client.login(), "/rec/gone.hdr", local());
    EXPECT_FALSE(missing.runAll());
    // When the header itself is missing, the error names the first file and nothing is written.
    EXPECT_EQ(missing.error(), ErrorGettingFileText);
    EXPECT_FALSE(fs::exists(local() + "/gone.hdr"));

    // A copy of the login with a wrong password. The run logs in on its own, so the client's open
    // connection does not help it.
    FtpLogin wrong = client.login();
    wrong.password = "wrong";
    FtpFetchRun denied(wrong, "/rec/a.hdr", local());
    EXPECT_FALSE(denied.runAll());
    EXPECT_EQ(denied.error(), ErrorGettingFileText);
    EXPECT_EQ(settings().getString("ftp", "path", ""), "/before");
}

TEST_F(FtpServerTest, RemoteNamesNeverLeaveTheLocalFolder) {
    ASSERT_EQ(connect(), FtpClient::Connect::Connected);
    // Each path ends in "..", nothing or ".", so there is no file name to write. Both start and
    // finish must fail.
    for (const char* path : {"/rec/..", "/rec/", "/rec/."}) {
        FtpFetchRun run(client.login(), path, local());
        EXPECT_FALSE(run.start()) << path;
        EXPECT_FALSE(run.finish());
    }
    EXPECT_TRUE(fs::is_empty(local()));
    // An empty remote path fails start without setting any error text.
    FtpFetchRun none(client.login(), "", local());
    EXPECT_FALSE(none.start());
    EXPECT_TRUE(none.error().empty());
}

TEST_F(FtpServerTest, CancelLeavesNoPartFile) {
    ASSERT_EQ(connect(), FtpClient::Connect::Connected);
    FtpFetchRun run(client.login(), "/rec/big.raw", local(), "");
    ASSERT_TRUE(run.start());
    // Cancelling right after start makes the next step false and finish fail. No partial big.raw
    // is left, and the error text says the fetch was cancelled.
    run.cancel();
    EXPECT_FALSE(run.step());
    EXPECT_FALSE(run.finish());
    EXPECT_FALSE(fs::exists(local() + "/big.raw"));
    EXPECT_EQ(run.error(), "Fetch cancelled.");
}
