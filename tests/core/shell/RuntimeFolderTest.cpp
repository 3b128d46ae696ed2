/*
 * Tests privateRuntimeFolder. It takes XDG_RUNTIME_DIR when that folder has mode 0700. Otherwise
 * it creates or reuses a folder in TMPDIR named after the effective user id and tightens it to
 * 0700. It returns an empty string when that name is a symbolic link or belongs to another user.
 * EnvValue sets one variable for a scope and puts the old value back afterwards. modeOf reads
 * permission bits without following links.
 */
#include "core/shell/RuntimeFolder.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Sets an environment variable (or removes it) for the life of the object.
class EnvValue {
public:
    EnvValue(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied into saved_ before setenv or unsetenv, because the environment
        // change may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist at construction is removed again rather than left set to an
    // empty string.
    ~EnvValue() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the caller's pointer is kept, so the name must outlive the object; the string literals
    // used here do.
    const char* name_;
    std::optional<std::string> saved_;
};

mode_t modeOf(const std::string& path) {
    struct stat info {};
    // lstat reports a link's own mode rather than its target's; info starts zeroed.
    lstat(path.c_str(), &info);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    return info.st_mode & 07777;
}

class RuntimeFolderTest : public ::testing::Test {
protected:
    TempDir dir;
    // The name depends on geteuid: an euid of 1000, for example, gives a name ending in -1000
    // inside dir.
    std::string fallback() const { return dir.file("orvalis-" + std::to_string(geteuid())); }
};
} // namespace

TEST_F(RuntimeFolderTest, TheSessionsOwnFolderIsUsedWhenItIsPrivate) {
    fs::create_directory(dir.file("run"));
    fs::permissions(dir.file("run"), fs::perms(0700));
    EnvValue runtime("XDG_RUNTIME_DIR", dir.file("run"));
    EXPECT_EQ(privateRuntimeFolder(), dir.file("run"));
}

TEST_F(RuntimeFolderTest, WithoutOneAPrivateFolderIsMadeInTheTemporaryFolder) {
    // No session folder, or one that others may enter.
    fs::create_directory(dir.file("open"));
    fs::permissions(dir.file("open"), fs::perms(0755));
    for (std::optional<std::string> runtime :
         {std::optional<std::string>(), std::optional(dir.file("open"))}) {
        EnvValue session("XDG_RUNTIME_DIR", runtime);
        // The trailing slash checks that a TMPDIR ending in a separator gives the same path as the
        // next test's TMPDIR without one.
        EnvValue temp("TMPDIR", dir.path().string() + "/");
        EXPECT_EQ(privateRuntimeFolder(), fallback());
        EXPECT_EQ(modeOf(fallback()), mode_t(0700));
        // Removed so that the second pass, with the open session folder, has to create the folder
        // again.
        fs::remove(fallback());
    }
}

TEST_F(RuntimeFolderTest, AFolderOfThatNameIsUsedOnlyWhenItIsTheUsersOwn) {
    EnvValue session("XDG_RUNTIME_DIR", std::nullopt);
    EnvValue temp("TMPDIR", dir.path().string());
    // Ours but open: closed, then used.
    fs::create_directory(fallback());
    // The user's own folder with mode 0777 is tightened to 0700 rather than refused.
    fs::permissions(fallback(), fs::perms(0777));
    EXPECT_EQ(privateRuntimeFolder(), fallback());
    EXPECT_EQ(modeOf(fallback()), mode_t(0700));
    fs::remove(fallback());

    // A link another user could have planted, pointing to a folder they can read.
    fs::create_directory(dir.file("elsewhere"));
    fs::create_directory_symlink(dir.file("elsewhere"), fallback());
    // The link is not followed: an empty string means no private folder was found.
    EXPECT_EQ(privateRuntimeFolder(), "");
    fs::remove(fallback());

    // Another user's folder (only root can make one here).
    if (geteuid() == 0) {
        fs::create_directory(fallback());
        // Gives user and group to an id other than the caller's.
        ASSERT_EQ(chown(fallback().c_str(), 65534, 65534), 0);
        EXPECT_EQ(privateRuntimeFolder(), "");
        EXPECT_FALSE(isPrivateFolder(fallback()));
    }
}
