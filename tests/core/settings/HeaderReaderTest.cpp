/*
 * Exercises the header text helpers and the working-directory helpers. flattenHeader takes the
 * text after "?>" and writes each element as a CRLF line of name=value, indented two spaces per
 * nesting level. findInt and findDouble then read the number that follows the first occurrence of
 * a key anywhere in that text. readTextFile appends a file to a string with CRLF turned into LF,
 * and the working directory is saved in and restored from the settings store.
 */
#include "core/settings/HeaderReader.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/WorkingDirectory.h"

#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(HeaderReader, FlattensNestedElementsIntoIndentedLines) {
    std::string out;
    ASSERT_TRUE(
        flattenHeader("<?xml version=\"1.0\"?><HEADER><WIDTH>640</WIDTH><HEIGHT>480</HEIGHT></HEADER>", out));
    EXPECT_EQ(out, "\r\nHEADER=\r\n  WIDTH=640\r\n  HEIGHT=480\r\n");
    int width = 0;
    EXPECT_TRUE(findInt(out, "WIDTH", width));
    EXPECT_EQ(width, 640);
}

// Repeated names each get their own line. A parse error is written as text onto the line of the
// open element, and flattenHeader still returns true.
TEST(HeaderReader, FlattenCases) {
    struct Case {
        const char* text;
        const char* flat;
    } cases[] = {
        {"?><a attr=\"1\">x</a>", "\r\na attr=\"1\"x\r\n"}, // attributes: whole tag text, no '='
        {"?><a/><b>2</b>", "\r\nb=2\r\n"},                  // empty element writes nothing
        {"?>junk<a>1</a>tail", "\r\na=1tail\r\n"},          // text before a tag is dropped, leaf text kept
        {"?><a>1", "\r\na=missing end tag\r\n"},
        {"?><a>1</a><b", "\r\na=1bad xml tag (missing >)\r\n"},
        {"?><a><b><c>3</c></b></a>", "\r\na=\r\n  b=\r\n    c=3\r\n"},
        {"?><r><v>1</v><v>2</v></r>", "\r\nr=\r\n  v=1\r\n  v=2\r\n"},
        {"?>", "\r\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(flattenHeader(c.text, out)) << c.text;
        EXPECT_EQ(out, c.flat) << c.text;
    }
}

// Without "?>" flattenHeader fails and leaves out as it was.
TEST(HeaderReader, WithoutDeclarationNothingIsFlattened) {
    std::string out = "kept";
    EXPECT_FALSE(flattenHeader("<HEADER><WIDTH>640</WIDTH></HEADER>", out));
    EXPECT_EQ(out, "kept");
}

// "IMAGE_WIDTH" contains "WIDTH" and comes first, so the lookup reads 100, not 640. A failed
// lookup leaves its output unchanged.
TEST(HeaderReader, LookupsTakeTheFirstSubstringMatch) {
    std::string flat = "\r\nIMAGE_WIDTH=100\r\nWIDTH=640\r\nRATE=25.5\r\n";
    int width = 0;
    EXPECT_TRUE(findInt(flat, "WIDTH", width));
    EXPECT_EQ(width, 100);
    double rate = 0;
    EXPECT_TRUE(findDouble(flat, "RATE", rate));
    EXPECT_DOUBLE_EQ(rate, 25.5);
    double untouched = 3;
    EXPECT_FALSE(findDouble(flat, "DEPTH", untouched));
    EXPECT_EQ(untouched, 3);
    int atEnd = 5;
    EXPECT_TRUE(findInt("KEY", "KEY", atEnd)); // nothing after the key reads as 0
    EXPECT_EQ(atEnd, 0);
}

// 100000 levels of nesting must flatten and produce output without crashing.
TEST(HeaderReader, DeepNestingDoesNotExhaustTheStack) {
    std::string text = "?>";
    const int depth = 100000;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    std::string out;
    EXPECT_TRUE(flattenHeader(text, out));
    EXPECT_FALSE(out.empty());
}

// readTextFile appends to the "x" already in text and turns CRLF into LF. After line breaks are
// replaced by spaces the text still flattens.
TEST(HeaderReader, ReadsFilesAndReplacesCharacters) {
    TempDir dir;
    writeFileText(dir.file("h.xml"), "<?xml?>\r\n<A>\r\n<B>7</B>\r\n</A>\r\n");
    std::string text = "x";
    ASSERT_TRUE(readTextFile(dir.file("h.xml"), text));
    EXPECT_EQ(text, "x<?xml?>\n<A>\n<B>7</B>\n</A>\n");
    replaceChar(text, '\n', ' ');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    std::string flat;
    ASSERT_TRUE(flattenHeader(text, flat));
    int b = 0;
    EXPECT_TRUE(findInt(flat, "B", b));
    EXPECT_EQ(b, 7);
    EXPECT_FALSE(readTextFile(dir.file("missing.xml"), text));
}

// Saving a path keeps its folder with a trailing slash, and a bare name stands for the current
// folder. Restoring changes the process's current folder, so the test changes it back before
// trying a missing folder.
TEST(WorkingDirectory, RemembersTheFolderOfTheChosenFile) {
    TempDir dir;
    ProcessStateGuard guard;
    useTestSettings(dir);
    EXPECT_EQ(getWorkingDirectory(), "./");
    saveWorkingDirectory(dir.file("exam/picture.cs1"));
    EXPECT_EQ(getWorkingDirectory(), dir.file("exam/"));
    saveWorkingDirectory("bare-name.cs1");
    EXPECT_EQ(getWorkingDirectory(), std::filesystem::current_path().string() + "/");

    auto before = std::filesystem::current_path();
    settings().setString("settings", "directory", dir.path().string() + "/");
    EXPECT_TRUE(restoreWorkingDirectory());
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
    std::filesystem::current_path(before);
    settings().setString("settings", "directory", dir.file("missing/"));
    EXPECT_FALSE(restoreWorkingDirectory());
}

} // namespace
