/*
 * Checks the log functions. logPrintf writes nothing until enableLog(true), then appends formatted
 * text to the file chosen by setLogFileName, and it returns its format argument whether or not it
 * wrote. The start banner, memory report and end line follow one fixed layout. SetUp points each
 * test's log at a file in that test's own TempDir, which lives beside a ProcessStateGuard.
 */
#include "core/shell/Log.h"

#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class LogTest : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so dir exists before its file name reaches the log.
    // Setting the name does not create the file: it is still absent after a disabled logPrintf.
    void SetUp() override { setLogFileName(dir.file("orvalis.log")); }
    TempDir dir;
    ProcessStateGuard guard;
};

TEST_F(LogTest, WritesNothingUntilEnabledAndReturnsTheFormat) {
    const char* format = "before %i\n";
    // EXPECT_EQ on two const char* compares pointers, so the very pointer passed in must come
    // back, even though nothing is written.
    EXPECT_EQ(logPrintf(format, 1), format);
    EXPECT_FALSE(std::filesystem::exists(dir.file("orvalis.log")));
    enableLog(true);
    logPrintf("a=%i ", 1);
    logPrintf("b=%s\n", "two");
    // Two calls end up on one line, so logPrintf adds no newline or separator of its own.
    EXPECT_EQ(readFileText(dir.file("orvalis.log")), "a=1 b=two\n");
}

TEST_F(LogTest, AppendsToWhatIsThereAndDropsMessagesItCannotWrite) {
    writeFileText(dir.file("orvalis.log"), "old\n");
    enableLog(true);
    logPrintf("new\n");
    EXPECT_EQ(readFileText(dir.file("orvalis.log")), "old\nnew\n");
    // The folders in this path do not exist, so the file cannot be opened. The call still returns
    // its format rather than failing.
    setLogFileName(dir.file("missing/folder/orvalis.log"));
    const char* format = "lost\n";
    EXPECT_EQ(logPrintf(format), format);
}

TEST_F(LogTest, BannerAndMemoryReportHaveTheirFixedLayout) {
    enableLog(true);
    writeStartBanner("/opt/orvalis/orvalis.ini");
    writeMemoryReport();
    writeEndLine();
    const std::string text = readFileText(dir.file("orvalis.log"));
    // Timestamps are matched only by their shape: day name, month, space-padded day, time and
    // year. The build line, the ini path and the labels must match exactly.
    const std::regex layout(
        "\n\n\n\\*\\*\\*\\*  start:[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"
        "4-54-0-0 build:May 24 2022 13:57:44\n"
        "/opt/orvalis/orvalis.ini\n"
        "physical (\\d+)KB\n"
        "available (\\d+)KB\n"
        "load \\d+ %\n"
        "virtual \\d+KB %\n"
        "used virtual \\d+KB %\n"
        "end:[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, layout)) << text;
    // Group 1 is the physical figure and group 2 the available one; available may not exceed
    // physical.
    EXPECT_GT(std::stoul(m[1]), 0u);
    EXPECT_LE(std::stoul(m[2]), std::stoul(m[1]));
}

} // namespace
