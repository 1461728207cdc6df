/*
 * Checks on POSIX that writeRememberedFolder keeps a settings file's permission bits and leaves no
 * extra file beside it.
 */
#include "core/settings/Settings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

TEST(Settings, ASettingsFileIsWrittenTheSafeWayAndKeepsItsPermissions) {
    TempDir dir;
    const std::string settings = dir.file("settings.ini");
    writeBytes(settings, "[SETTINGS]\npath=/old/cstrike\n");
    ASSERT_EQ(::chmod(settings.c_str(), 0640), 0);
    writeRememberedFolder(settings, "/new/cstrike");
    struct stat st {};
    ASSERT_EQ(::stat(settings.c_str(), &st), 0);
    // Masking with 07777 drops the file type bits of st_mode, leaving only the permission and
    // special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // One entry in the folder means no temporary file was left.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : stdfs::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

} // namespace
} // namespace rotaplan
