/*
 * Checks POSIX-only behaviour of the fs helpers. isFile and isDirectory judge a symlink by what it
 * names, absolutePath leaves an absolute path as it is, and system error texts come back with no
 * trailing stop. DirectorySearch lists links by name, dangling ones included, and finds nothing in
 * a folder it cannot read.
 */
#include "fs/FileSystem.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::searchAll;
using testing::TempDir;
using testing::writeBytes;

TEST(FileSystem, LinksCountAsWhatTheyName) {
    TempDir dir;
    writeBytes(dir.file("file"), "x");
    stdfs::create_directory(dir.file("folder"));
    stdfs::create_symlink("file", dir.file("link_to_file"));
    stdfs::create_symlink("folder", dir.file("link_to_folder"));
    // A dangling link names nothing, so it counts as neither a file nor a folder.
    stdfs::create_symlink("nothing", dir.file("dangling"));
    EXPECT_TRUE(fs::isFile(dir.file("link_to_file")));
    EXPECT_FALSE(fs::isDirectory(dir.file("link_to_file")));
    EXPECT_FALSE(fs::isFile(dir.file("link_to_folder")));
    EXPECT_TRUE(fs::isDirectory(dir.file("link_to_folder")));
    EXPECT_FALSE(fs::isFile(dir.file("dangling")));
    EXPECT_FALSE(fs::isDirectory(dir.file("dangling")));
}

TEST(FileSystem, AnAbsolutePathStaysAsItIs) {
    EXPECT_EQ(fs::absolutePath("/abs/x.txt"), "/abs/x.txt");
}

TEST(FileSystem, ErrorTextsAreTheSystemsWithoutTrailingStops) {
    EXPECT_EQ(fs::systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(fs::systemErrorText(EACCES), "Permission denied");
    EXPECT_EQ(fs::openErrorMessage("/a/b.txt", ENOENT),
              "Cannot open file \"/a/b.txt\". No such file or directory");
    EXPECT_EQ(fs::createErrorMessage("/a/b.txt", EACCES),
              "Cannot create file \"/a/b.txt\". Permission denied");
    // Every code from 1 to 133 must give non-empty text whose last byte is not a stop, a space or
    // a control character.
    for (int code = 1; code < 134; ++code) {
        std::string text = fs::systemErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        unsigned char last = static_cast<unsigned char>(text.back());
        EXPECT_TRUE(last != '.' && last != ' ' && last >= 32) << code << ": " << text;
    }
}

TEST(DirectorySearch, LinksAreListedLikeFiles) {
    TempDir dir;
    writeBytes(dir.file("a.bsp"), "");
    stdfs::create_symlink("a.bsp", dir.file("link.bsp"));
    stdfs::create_symlink("nowhere", dir.file("dangling.bsp"));
    // dangling.bsp is listed even though its target is missing, because listing goes by the
    // entry's name, not by what it names.
    EXPECT_EQ(searchAll(dir.str() + "/*.bsp"),
              (std::vector<std::string>{"a.bsp", "dangling.bsp", "link.bsp"}));
}

TEST(DirectorySearch, AnUnreadableFolderFindsNothing) {
    TempDir dir;
    writeBytes(dir.file("a.bsp"), "");
    // Mode 0300 gives the owner write and search but not read, so the folder cannot be listed. The
    // search runs unprivileged because root would ignore the missing read bit.
    ASSERT_EQ(::chmod(dir.str().c_str(), 0300), 0);
    std::string result = testing::runUnprivileged(
        [&] { return std::to_string(searchAll(dir.str() + "/*").size()); });
    EXPECT_EQ(result, "0");
}

} // namespace
} // namespace rotaplan
