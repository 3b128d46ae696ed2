/*
 * Tests how the program's file names come from its executable path. The folder is kept with a
 * trailing slash, and the name without its extension gets .ini, .def and .log; ORVALIS_HOME, when
 * set, replaces the folder. seedSettingsFile copies the defaults file to the settings file only
 * when the folder has no .ini file yet. initAppPaths points the shared settings store and the log
 * at the result.
 */
#include "core/shell/AppPaths.h"

#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class AppPathsTest : public ::testing::Test {
protected:
    // Cleared before and after each test, so a value set in one test never reaches another.
    void SetUp() override { unsetenv("ORVALIS_HOME"); }
    void TearDown() override { unsetenv("ORVALIS_HOME"); }
    TempDir dir;
};

TEST_F(AppPathsTest, NamesTheFilesAfterTheProgram) {
    AppPaths p = resolveAppPaths("/opt/orv.alis/bin/orvalis.exe");
    EXPECT_EQ(p.appDir, "/opt/orv.alis/bin/");
    EXPECT_EQ(p.settingsFile, "/opt/orv.alis/bin/orvalis.ini");
    EXPECT_EQ(p.defaultsFile, "/opt/orv.alis/bin/orvalis.def");
    EXPECT_EQ(p.logFile, "/opt/orv.alis/bin/orvalis.log");
    // A dot in a folder name is not an extension.
    EXPECT_EQ(resolveAppPaths("/opt/orv.alis/orvalis").settingsFile, "/opt/orv.alis/orvalis.ini");
    // The second argument names the files in place of the executable's own name.
    EXPECT_EQ(resolveAppPaths("/usr/bin/orvalis-cli", "orvalis").logFile, "/usr/bin/orvalis.log");
}

TEST_F(AppPathsTest, HomeVariableReplacesTheProgramFolder) {
    setenv("ORVALIS_HOME", dir.path().c_str(), 1);
    AppPaths p = resolveAppPaths("/usr/bin/orvalis");
    EXPECT_EQ(p.appDir, dir.path().string() + "/");
    EXPECT_EQ(p.settingsFile, dir.file("orvalis.ini"));
}

TEST_F(AppPathsTest, SeedsTheSettingsFromTheDefaultsOnlyWhenNoIniExists) {
    AppPaths p = resolveAppPaths(dir.file("orvalis"));
    writeFileText(p.defaultsFile, "[Settings]\r\nfgmode=1\r\n");
    writeFileText(dir.file("other.txt"), "x");
    EXPECT_TRUE(seedSettingsFile(p));
    EXPECT_EQ(readFileText(p.settingsFile), "[Settings]\r\nfgmode=1\r\n");

    std::filesystem::remove(p.settingsFile);
    writeFileText(dir.file("someone-else.ini"), "");
    EXPECT_FALSE(seedSettingsFile(p));
    EXPECT_FALSE(std::filesystem::exists(p.settingsFile));
}

TEST_F(AppPathsTest, MissingDefaultsLeaveNoSettingsFileAndTheStoreAnswersDefaults) {
    // Without a defaults file no settings file is made, and reads answer their defaults.
    const AppPaths& p = initAppPaths(dir.file("orvalis"));
    EXPECT_FALSE(std::filesystem::exists(p.settingsFile));
    EXPECT_EQ(settings().file(), p.settingsFile);
    EXPECT_EQ(settings().getInt("Settings", "expertmode", 1), 1);
    EXPECT_EQ(logFileName(), p.logFile);
}

TEST_F(AppPathsTest, ShippedDefaultsSeedAWorkingSettingsFile) {
    // The defaults file from the source tree; the read of "settings" in lower case relies on names
    // matching without regard to case.
    std::filesystem::copy_file(std::string(ORVALIS_SOURCE_DIR) + "/data/orvalis.def",
                               dir.file("orvalis.def"));
    initAppPaths(dir.file("orvalis"));
    EXPECT_EQ(settings().getInt("Dynamic settings", "direct2disc", 0), 1);
    EXPECT_DOUBLE_EQ(settings().getDouble("Settings", "green", 0), 0.587);
    EXPECT_EQ(settings().getInt("settings", "adjustpallight", 0), 230);
}

} // namespace
