/*
 * Checks the fs helpers and mask matching on a POSIX system. It covers how paths of each kind
 * classify as file or folder, absolute paths against the current folder, and error texts built
 * from errno values. It also covers the running executable's path, case-insensitive mask matching,
 * and what DirectorySearch lists for a pattern. Links, folders and unreadable folders are made in
 * temporary folders. searchAll gathers a DirectorySearch's results by calling next until it
 * returns false.
 */
#include "FileSystem.h"
#include "DirectorySearch.h"
#include "MaskMatch.h"
#include "ProcessHelpers.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using fs::DirectorySearch;
using fs::matchesMask;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::writeBytes;

TEST(FileSystem, TellsFilesFromFolders) {
    TempDir dir;
    writeBytes(dir.file("file"), "x");
    stdfs::create_directory(dir.file("folder"));
    stdfs::create_symlink("file", dir.file("link_to_file"));
    stdfs::create_symlink("folder", dir.file("link_to_folder"));
    stdfs::create_symlink("nothing", dir.file("dangling"));

    struct Row {
        std::string path;
        bool file, folder;
    };
    const Row rows[] = {
        {dir.file("file"), true, false},
        {dir.file("folder"), false, true},
        {dir.file("link_to_file"), true, false},
        {dir.file("link_to_folder"), false, true},
        {dir.file("dangling"), false, false},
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
    ScopedCurrentDir here(dir.str());
    EXPECT_EQ(fs::absolutePath("mapcycle.txt"), dir.file("mapcycle.txt"));
    EXPECT_EQ(fs::absolutePath("/abs/x.txt"), "/abs/x.txt");
}

TEST(FileSystem, ErrorTextsAreTheSystemsWithoutTrailingStops) {
    EXPECT_EQ(fs::systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(fs::systemErrorText(EACCES), "Permission denied");
    EXPECT_EQ(fs::openErrorMessage("/a/b.txt", ENOENT),
              "Cannot open file \"/a/b.txt\". No such file or directory");
    EXPECT_EQ(fs::createErrorMessage("/a/b.txt", EACCES),
              "Cannot create file \"/a/b.txt\". Permission denied");
    // Every errno value from 1 to 133 must have text, and none may end in a full stop, a space or
    // a control character.
    for (int code = 1; code < 134; ++code) {
        std::string text = fs::systemErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        unsigned char last = static_cast<unsigned char>(text.back());
        EXPECT_TRUE(last != '.' && last != ' ' && last >= 32) << code << ": " << text;
    }
}

TEST(FileSystem, KnowsTheRunningExecutable) {
    std::string exe = fs::executablePath();
    EXPECT_EQ(exe.front(), '/');
    EXPECT_TRUE(fs::isFile(exe));
    // The running program is the core test binary, so its name must be in the path.
    EXPECT_NE(exe.find("core_tests"), std::string::npos) << exe;
}

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

TEST(MaskMatch, MatchesLikeTheSystemsSearchWithoutRegardToCase) {
    // Names starting with a dot still match *.bsp, and * matches the empty name. "abcabd" against
    // "*abd" needs the star to take more characters after the first partial match. The é bytes
    // before .bsp are matched by the star like any other bytes.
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

std::vector<std::string> searchAll(const std::string& pattern) {
    DirectorySearch search(pattern);
    std::vector<std::string> names;
    std::string name;
    while (search.next(name))
        names.push_back(name);
    // Sorting makes the result independent of the order in which the folder is read.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DirectorySearch, ListsEveryMatchingEntryOfTheFolderOnly) {
    TempDir dir;
    for (const char* name : {"a.bsp", "B.BSP", ".hidden.bsp", "readme.txt"})
        writeBytes(dir.file(name), "");
    stdfs::create_directory(dir.file("folder.bsp"));
    writeBytes(dir.file("folder.bsp/inner.bsp"), "");
    stdfs::create_symlink("a.bsp", dir.file("link.bsp"));
    stdfs::create_symlink("nowhere", dir.file("dangling.bsp"));

    // Matches include a folder and a dangling link, but not inner.bsp, which sits inside
    // folder.bsp.
    EXPECT_EQ(searchAll(dir.str() + "/*.bsp"),
              (std::vector<std::string>{".hidden.bsp", "B.BSP", "a.bsp", "dangling.bsp",
                                        "folder.bsp", "link.bsp"}));
    // A bare * also lists the "." and ".." entries.
    EXPECT_EQ(searchAll(dir.str() + "/*"),
              (std::vector<std::string>{".", "..", ".hidden.bsp", "B.BSP", "a.bsp", "dangling.bsp",
                                        "folder.bsp", "link.bsp", "readme.txt"}));
}

TEST(DirectorySearch, TheMaskIsAppendedToTheFolderTextAsItIs) {
    TempDir dir;
    writeBytes(dir.file("mapsA.bsp"), "");
    stdfs::create_directory(dir.file("maps"));
    writeBytes(dir.file("maps/inner.bsp"), "");
    // No separator between: the folder's last component becomes part of the mask.
    EXPECT_EQ(searchAll(dir.file("maps") + "*.bsp"), std::vector<std::string>{"mapsA.bsp"});
    ScopedCurrentDir here(dir.str());
    // A mask with no folder part searches the current folder.
    EXPECT_EQ(searchAll("*.bsp"), std::vector<std::string>{"mapsA.bsp"});
}

TEST(DirectorySearch, AMissingOrUnreadableFolderFindsNothing) {
    TempDir dir;
    EXPECT_TRUE(searchAll(dir.file("missing") + "/*.bsp").empty());
    writeBytes(dir.file("file"), "");
    // A file used as the folder finds nothing rather than failing.
    EXPECT_TRUE(searchAll(dir.file("file") + "/*").empty());
    // Mode 0300 leaves the folder without read permission, so it cannot be listed. Running as
    // another user keeps root from listing it anyway.
    ASSERT_EQ(::chmod(dir.str().c_str(), 0300), 0);
    std::string result = testing::runUnprivileged(
        [&] { return std::to_string(searchAll(dir.str() + "/*").size()); });
    EXPECT_EQ(result, "0");
}

} // namespace
} // namespace rotaplan
