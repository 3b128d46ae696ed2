/*
 * Tests an INI file store. Reads answer the given default when the file, section or key is
 * missing, and names match without regard to case. Writes replace or append lines while keeping
 * the other lines, the file's line ends and its permissions. Numbers are written in printf text
 * forms and read from their leading text, and read values are cut to 249 characters. A file that
 * cannot be read is never overwritten.
 */
#include "core/settings/SettingsStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    SettingsStore store{dir.file("test.ini")};
};

// Reading alone never creates the file; the first write creates it with the section and key
// spelled as given.
TEST_F(SettingsStoreTest, MissingFileAnswersDefaultsAndFirstWriteCreatesIt) {
    EXPECT_EQ(store.getInt("Settings", "fgmode", 7), 7);
    EXPECT_EQ(store.getString("directories", "recorddir", "abc"), "abc");
    EXPECT_FALSE(std::filesystem::exists(store.file()));
    store.setInt("Settings", "fgmode", 1);
    EXPECT_EQ(readFileText(store.file()), "[Settings]\nfgmode=1\n");
}

TEST_F(SettingsStoreTest, TypedValuesRoundTripInTheirTextForms) {
    store.setInt("A", "int", -42);
    store.setUInt("A", "uint", 4000000000u);
    store.setDouble("A", "half", 0.5);
    store.setString("A", "text", "hello world");
    // Doubles are written with six decimals, as "%f" writes them.
    EXPECT_EQ(readFileText(store.file()), "[A]\nint=-42\nuint=4000000000\nhalf=0.500000\ntext=hello world\n");
    EXPECT_EQ(store.getInt("A", "int", 0), -42);
    EXPECT_DOUBLE_EQ(store.getDouble("A", "half", 0), 0.5);
    EXPECT_EQ(store.getString("A", "text", ""), "hello world");
}

// Even with no file, the default goes through its text form rather than being returned as given.
TEST_F(SettingsStoreTest, DoubleDefaultGoesThroughItsSixDecimalText) {
    EXPECT_DOUBLE_EQ(store.getDouble("Settings", "red", 0.299), 0.299);
    // A default with more decimals than "%f" keeps is cut to six.
    EXPECT_DOUBLE_EQ(store.getDouble("Settings", "x", 0.12345678), 0.123457);
}

// The second write finds the first entry despite the different case and replaces its value,
// keeping the first spelling of both section and key.
TEST_F(SettingsStoreTest, NamesMatchWithoutRegardToCase) {
    store.setInt("Settings", "DustMask", 1);
    store.setInt("settings", "dustmask", 2);
    EXPECT_EQ(store.getInt("SETTINGS", "DUSTMASK", 0), 2);
    EXPECT_EQ(readFileText(store.file()), "[Settings]\nDustMask=2\n");
}

// The comment line and the line without '=' are kept as they were, and reads still find keys in
// the edited file.
TEST_F(SettingsStoreTest, WritesReplaceOrAppendInTheirSectionAndKeepOtherLines) {
    writeFileText(store.file(), "; comment\n[One]\na=1\n\n[Two]\nb=2\nodd line\n");
    store.setInt("One", "a", 5);        // replaced in place
    store.setInt("One", "c", 3);        // appended at the end of its section, before the blank line
    store.setString("Three", "d", "x"); // new section at the end
    EXPECT_EQ(readFileText(store.file()),
              "; comment\n[One]\na=5\nc=3\n\n[Two]\nb=2\nodd line\n[Three]\nd=x\n");
    EXPECT_EQ(store.getInt("Two", "b", 0), 2);
}

// Lines added to a CRLF file also end in CRLF.
TEST_F(SettingsStoreTest, KeepsTheFilesLineEnds) {
    writeFileText(store.file(), "[One]\r\na=1\r\n");
    store.setInt("One", "b", 2);
    EXPECT_EQ(readFileText(store.file()), "[One]\r\na=1\r\nb=2\r\n");
    EXPECT_EQ(store.getInt("One", "a", 0), 1);
}

// Reads keep at most 249 characters. 300 x's come back as 249, and "1." followed by 298 fives is
// read from its first 249 characters, still about 1.5555555.
TEST_F(SettingsStoreTest, LongTextsAreCutOnRead) {
    std::string longText(300, 'x');
    store.setString("S", "k", longText);
    EXPECT_EQ(store.getString("S", "k", ""), std::string(249, 'x'));
    store.setString("S", "n", "1." + std::string(298, '5'));
    EXPECT_NEAR(store.getDouble("S", "n", 0), 1.5555555, 1e-6);
}

// "12abc" gives 12, text with no number gives 0 rather than the default, leading blanks are
// skipped, and "2.5e1x" gives 25.
TEST_F(SettingsStoreTest, NumbersParseLikeTheCLibrary) {
    writeFileText(store.file(), "[S]\na=12abc\nb=abc\nc= 7 \nd=2.5e1x\n");
    EXPECT_EQ(store.getInt("S", "a", -1), 12);
    EXPECT_EQ(store.getInt("S", "b", -1), 0);
    EXPECT_EQ(store.getInt("S", "c", -1), 7);
    EXPECT_DOUBLE_EQ(store.getDouble("S", "d", 0), 25.0);
    EXPECT_DOUBLE_EQ(store.getDouble("S", "b", 9), 0.0);
}

// The line break in the value is stored as a space, so "evil=1" never becomes a key of its own.
TEST_F(SettingsStoreTest, ALineBreakInAValueCannotAddKeys) {
    store.setString("S", "name", "a\nevil=1");
    EXPECT_EQ(store.getString("S", "evil", "none"), "none");
    EXPECT_EQ(store.getString("S", "name", ""), "a evil=1");
}

// After a rewrite the folder holds only the settings file, and the 0600 mode set between the two
// writes survives.
TEST_F(SettingsStoreTest, WriteLeavesNoTemporaryFilesAndKeepsThePermissions) {
    store.setInt("S", "a", 1);
    std::filesystem::permissions(store.file(), std::filesystem::perms(0600));
    store.setInt("S", "a", 2);
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
    EXPECT_EQ(std::filesystem::status(store.file()).permissions(), std::filesystem::perms(0600));
}

// setInt returns false when the folder does not exist, and the later read still answers its
// default.
TEST_F(SettingsStoreTest, UnwritableFolderLosesTheWriteSilently) {
    SettingsStore missing(dir.file("no/such/folder/x.ini"));
    EXPECT_FALSE(missing.setInt("S", "a", 1));
    EXPECT_EQ(missing.getInt("S", "a", 3), 3);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
    // Unreadable by permission (not for root, who reads anything), and a name
    // whose reads fail outright: a link to a folder.
    std::filesystem::create_directory(dir.file("folder"));
    const struct {
        const char* name;
        bool needsNonRoot;
    } cases[] = {{"locked.ini", true}, {"link.ini", false}};
    for (const auto& c : cases) {
        // Root reads a file whatever its mode, so the permission case is skipped when running as
        // root.
        if (c.needsNonRoot && geteuid() == 0) continue;
        const std::string path = dir.file(c.name);
        if (c.needsNonRoot) {
            writeFileText(path, "[Settings]\ndatabase=/data/tarn.db\n");
            std::filesystem::permissions(path, std::filesystem::perms::none);
        } else {
            std::filesystem::create_directory_symlink(dir.file("folder"), path);
        }
        SettingsStore unreadable(path);
        // The write is refused with false. The locked file keeps its content, checked once it is
        // readable again, and the link stays a link.
        EXPECT_FALSE(unreadable.setInt("Settings", "fgmode", 1)) << c.name;
        if (c.needsNonRoot) {
            std::filesystem::permissions(path, std::filesystem::perms(0600));
            EXPECT_EQ(readFileText(path), "[Settings]\ndatabase=/data/tarn.db\n");
        } else {
            EXPECT_TRUE(std::filesystem::is_symlink(path));
        }
    }
}

} // namespace
