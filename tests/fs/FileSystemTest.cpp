/*
 * Covers the portable FileSystem queries, mask matching and DirectorySearch. isFile and
 * isDirectory are run over a table of paths that includes trailing slashes, an empty path and a
 * NUL-cut path. absolutePath is checked against a changed current folder and executablePath
 * against the running test binary. matchesMask is checked against a table of name and mask pairs,
 * and searchAll over a temporary folder.
 */
#include "fs/FileSystem.h"
#include "fs/MaskMatch.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using fs::matchesMask;
using testing::ScopedCurrentDir;
using testing::searchAll;
using testing::TempDir;
using testing::writeBytes;

TEST(FileSystem, TellsFilesFromFolders) {
    TempDir dir;
    writeBytes(dir.file("file"), "x");
    stdfs::create_directory(dir.file("folder"));

    struct Row {
        std::string path;
        bool file, folder;
    };
    // A trailing slash after a file makes it neither a file nor a folder, while a folder with one
    // is still a folder. The NUL-cut path must not be taken as the file named before the NUL.
    const Row rows[] = {
        {dir.file("file"), true, false},
        {dir.file("folder"), false, true},
        {dir.file("missing"), false, false},
        {dir.file("file") + "/", false, false},
        {dir.file("folder") + "/", false, true},
        {"", false, false},
        {dir.file("file") + std::string("\0x", 2), false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fs::isFile(row.path), row.file) << row.path;
        EXPECT_EQ(fs::isDirectory(row.path), row.folder) << row.path;
    }
}

TEST(FileSystem, MakesPathsAbsoluteAgainstTheCurrentFolder) {
    TempDir dir;
    // The current folder is changed only for this scope, so the relative name resolves inside the
    // temporary folder.
    ScopedCurrentDir here(dir.str());
    EXPECT_EQ(fs::absolutePath("mapcycle.txt"), dir.file("mapcycle.txt"));
}

TEST(FileSystem, KnowsTheRunningExecutable) {
    std::string exe = fs::executablePath();
    EXPECT_EQ(fs::absolutePath(exe), exe);
    EXPECT_TRUE(fs::isFile(exe));
    // This relies on the test binary's name containing fs_tests.
    EXPECT_NE(exe.find("fs_tests"), std::string::npos) << exe;
}

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

TEST(MaskMatch, MatchesLikeTheSystemsSearchWithoutRegardToCase) {
    // In these cases '*' matches any run, including an empty one, and '?' exactly one character. A
    // leading dot is not special, the whole name must match (so a.bsp.txt fails), and letters
    // match regardless of case. "abcabd" against "*abd" needs the star to move past the first
    // "ab", and the last name has non-ASCII bytes before the literal part.
    const MaskCase cases[] = {
        {"x.bsp", "*.bsp", true},
        {"ARENA2.BSP", "*.bsp", true},
        {"Mixed.BsP", "*.bsp", true},
        {".bsp", "*.bsp", true},
        {".secret.bsp", "*.bsp", true},
        {"a.bsp.txt", "*.bsp", false},
        {"a.bs", "*.bsp", false},
        {"absp", "*.bsp", false},
        {"a.bspx", "*.bsp", false},
        {"a.b.bsp", "*.bsp", true},
        {"", "*", true},
        {"", "*.bsp", false},
        {"anything", "*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abbbc", "a*c", true},
        {"abcabd", "*abd", true},
        {"aXbXc", "*x*X*", true},
        {"axb", "a*b*c", false},
        {"same", "same", true},
        {"SAME", "same", true},
        {"\xC3\x89.bsp", "*.bsp", true},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(matchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(DirectorySearch, ListsEveryMatchingEntryOfTheFolderOnly) {
    TempDir dir;
    for (const char* name : {"a.bsp", "B.BSP", ".hidden.bsp", "readme.txt"})
        writeBytes(dir.file(name), "");
    stdfs::create_directory(dir.file("folder.bsp"));
    writeBytes(dir.file("folder.bsp/inner.bsp"), "");

    // inner.bsp inside folder.bsp is not listed, but the folder itself is. The expected lists are
    // in byte order, so dots and capitals come first, and "*" also yields "." and "..".
    EXPECT_EQ(searchAll(dir.str() + "/*.bsp"),
              (std::vector<std::string>{".hidden.bsp", "B.BSP", "a.bsp", "folder.bsp"}));
    EXPECT_EQ(searchAll(dir.str() + "/*"),
              (std::vector<std::string>{".", "..", ".hidden.bsp", "B.BSP", "a.bsp", "folder.bsp",
                                        "readme.txt"}));
}

TEST(DirectorySearch, TheMaskIsAppendedToTheFolderTextAsItIs) {
    TempDir dir;
    writeBytes(dir.file("mapsA.bsp"), "");
    stdfs::create_directory(dir.file("maps"));
    writeBytes(dir.file("maps/inner.bsp"), "");
    // No separator between: the folder's last component becomes part of the mask.
    EXPECT_EQ(searchAll(dir.file("maps") + "*.bsp"), std::vector<std::string>{"mapsA.bsp"});
    // A mask with no folder part searches the current folder.
    ScopedCurrentDir here(dir.str());
    EXPECT_EQ(searchAll("*.bsp"), std::vector<std::string>{"mapsA.bsp"});
}

TEST(DirectorySearch, AMissingFolderOrAFileFindsNothing) {
    TempDir dir;
    // A missing folder, or a file used as a folder, gives an empty list rather than an error.
    EXPECT_TRUE(searchAll(dir.file("missing") + "/*.bsp").empty());
    writeBytes(dir.file("file"), "");
    EXPECT_TRUE(searchAll(dir.file("file") + "/*").empty());
}

} // namespace
} // namespace rotaplan
