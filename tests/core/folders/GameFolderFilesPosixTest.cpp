/*
 * Tests a LocalGameFolder rooted at hlds/cstrike: finding folder-relative paths with a fallback
 * for letter case, reading byte ranges, replacing files, and refusing paths that would leave the
 * folders. The fixture builds a small server install with two sibling game folders, cstrike and
 * valve, and two spellings of one model file. Each test then calls the folder's methods and checks
 * the FoundFile fields, the read counts, the file modes and the error messages. Paths are taken
 * relative to the parent of the game folder, so "valve/halflife.wad" reaches the sibling. Two
 * tests change folder modes, and one of them runs its lookups as another user through
 * runUnprivileged, because root ignores those modes.
 */
#include "core/folders/LocalGameFolder.h"

#include "tests/support/CoreTestHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/ReplaceFileContract.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::TempDir;
using testing::thrownMessage;
using testing::writeBytes;

// A game folder beside its siblings, as a server's install lays them out.
class GameFolderFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir, so dir already exists when the folder is built from one of its paths.
    LocalGameFolder folder{dir.file("hlds/cstrike")};

    void SetUp() override {
        // "sound.wav" is made as a directory, so a lookup finds it as an entry that is not a
        // regular file, with size 0.
        for (const char* path : {"hlds/cstrike/maps", "hlds/cstrike/Models/Player",
                                 "hlds/valve/sound", "hlds/cstrike/sound.wav"})
            stdfs::create_directories(dir.path() / path);
        writeBytes(dir.file("hlds/cstrike/maps/de_a.bsp"), "0123456789");
        writeBytes(dir.file("hlds/cstrike/Models/Player/Vip.mdl"), "IDST");
        // Two spellings of one name. 'V' (0x56) sorts before 'v' (0x76), so Vip.mdl is the first
        // spelling in byte order.
        writeBytes(dir.file("hlds/cstrike/Models/Player/vip.mdl"), "idst");
        writeBytes(dir.file("hlds/valve/halflife.wad"), "WAD3");
    }
};

TEST_F(GameFolderFilesTest, FindsEachPathWithItsLetterCase) {
    const std::vector<std::string> paths = {"cstrike/maps/de_a.bsp",
                                            "valve/halflife.wad",
                                            "cstrike/models/player/vip.mdl",
                                            "cstrike/Models/Player/VIP.MDL",
                                            "cstrike/Models/Player/Vip.mdl",
                                            "CSTRIKE/maps/DE_A.bsp",
                                            "cstrike/maps/gone.bsp",
                                            "cstrike_hd/maps/de_a.bsp",
                                            "cstrike/sound.wav",
                                            "valve/sound"};
    // Trace for "cstrike/Models/Player/VIP.MDL": no part is spelled VIP.MDL, so the first spelling
    // in byte order wins, giving Vip.mdl. A path that is not there, such as gone.bsp or the absent
    // folder cstrike_hd, yields a default FoundFile.
    const std::vector<FoundFile> expected = {
        {NameMatch::Exact, "cstrike/maps/de_a.bsp", true, 10},
        {NameMatch::Exact, "valve/halflife.wad", true, 4},
        // Each part as asked where it is there, else the first spelling in byte order.
        {NameMatch::OtherCase, "cstrike/Models/Player/vip.mdl", true, 4},
        {NameMatch::OtherCase, "cstrike/Models/Player/Vip.mdl", true, 4},
        {NameMatch::Exact, "cstrike/Models/Player/Vip.mdl", true, 4},
        {NameMatch::OtherCase, "cstrike/maps/de_a.bsp", true, 10},
        {},
        {},
        {NameMatch::Exact, "cstrike/sound.wav", false, 0},
        {NameMatch::Exact, "valve/sound", false, 0},
    };
    const std::vector<FoundFile> found = folder.findFiles(paths);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(found[i].match, expected[i].match);
        EXPECT_EQ(found[i].path, expected[i].path);
        EXPECT_EQ(found[i].regularFile, expected[i].regularFile);
        EXPECT_EQ(found[i].size, expected[i].size);
    }
}

TEST_F(GameFolderFilesTest, AFolderThatCannotBeListedIsTakenAsAsked) {
    // Searchable but not readable, as some hosts leave a server's parent folder; root reads it
    // anyway, so the lookups run as another user.
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    // Mode 0311 lets other users search hlds but not list it. A path spelled exactly still
    // resolves, but a case-insensitive match for CSTRIKE cannot be looked for.
    ASSERT_EQ(::chmod(dir.file("hlds").c_str(), 0311), 0);
    const std::string matches = testing::runUnprivileged([&] {
        const std::vector<FoundFile> found =
            folder.findFiles({"cstrike/maps/de_a.bsp", "CSTRIKE/maps/de_a.bsp", "valve_hd/x.wad"});
        std::string text;
        for (const FoundFile& file : found)
            text += std::to_string(static_cast<int>(file.match));
        return text;
    });
    // The mode is put back right after the lookups, before the final check.
    ASSERT_EQ(::chmod(dir.file("hlds").c_str(), 0755), 0);
    // Each match is cast to int. The test reads the result as exact, missing, missing.
    EXPECT_EQ(matches, "100") << "exact, missing, missing";
}

TEST_F(GameFolderFilesTest, ReadsARangeOfAFile) {
    EXPECT_EQ(folder.fileName("cstrike/maps/de_a.bsp"), dir.file("hlds/cstrike/maps/de_a.bsp"));
    const std::unique_ptr<FileRanges> file = folder.openFile("cstrike/maps/de_a.bsp");
    EXPECT_EQ(file->size(), 10u);
    std::string bytes(8, '\0');
    // Reading 8 bytes from offset 6 of a 10-byte file gives 10 - 6 = 4 bytes.
    EXPECT_EQ(file->read(6, bytes.data(), bytes.size()), 4u) << "fewer at the end";
    EXPECT_EQ(bytes.substr(0, 4), "6789");
    // An offset past the end reads nothing rather than failing.
    EXPECT_EQ(file->read(20, bytes.data(), bytes.size()), 0u);

    const std::string missing = dir.file("hlds/cstrike/maps/gone.bsp");
    EXPECT_EQ(thrownMessage([&] { folder.openFile("cstrike/maps/gone.bsp"); }),
              "Cannot open file \"" + missing + "\". No such file or directory");
    EXPECT_NE(thrownMessage([&] { folder.openFile("valve/sound"); }).find("Is a directory"),
              std::string::npos);
}

TEST_F(GameFolderFilesTest, ReplacesAnyFileOfTheFoldersOrMakesIt) {
    // The shared contract check must leave de_r.res in the maps folder, since the chmod below
    // asserts that it succeeds.
    testing::expectFilesReplacedSafely(folder, dir.file("hlds/cstrike/maps"));
    auto replace = [&](const std::string& path, const std::string& content) {
        return folder.replaceFile(
            path, [&](const PutPiece& put) { return put(content); }, nullptr);
    };
    // An unusual mode is set before replacing, to check that replaceFile keeps it on the new
    // content.
    ASSERT_EQ(::chmod(dir.file("hlds/cstrike/maps/de_r.res").c_str(), 0640), 0);
    replace("cstrike/maps/de_r.res", "b.wad\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("hlds/cstrike/maps/de_r.res").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The overviews folder does not exist, and replacing a file inside it must fail instead of
    // creating the folder.
    EXPECT_NE(thrownMessage([&] {
                  replace("cstrike/overviews/de_a.txt", "x");
              }).find("Cannot create file"),
              std::string::npos)
        << "no folder is made";
}

TEST_F(GameFolderFilesTest, RefusesPathsThatLeaveTheFolders) {
    // Refused forms: empty, absolute, climbing with "..", a doubled slash, a trailing slash, a
    // drive prefix, backslashes, and a string with NUL bytes after a valid name.
    for (const std::string& path : std::vector<std::string>{
             "", "/etc/passwd", "../hlds/cstrike/maps/de_a.bsp", "cstrike/../../x", "cstrike/..",
             "cstrike//maps", "cstrike/maps/", "c:/x", "cstrike\\maps\\de_a.bsp",
             std::string("cstrike/maps/de_a.bsp\0x", 24)}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(isFolderRelativePath(path));
        EXPECT_NE(thrownMessage([&] { folder.findFiles({path}); }), "<nothing thrown>");
        EXPECT_NE(thrownMessage([&] { folder.openFile(path); }), "<nothing thrown>");
        EXPECT_NE(thrownMessage([&] { folder.fileName(path); }), "<nothing thrown>");
        EXPECT_NE(thrownMessage([&] { folder.readFile(path); }), "<nothing thrown>");
    }
    // A "." part stays inside the folder, so it is accepted where ".." is not.
    EXPECT_TRUE(isFolderRelativePath("cstrike/./maps/de_a.bsp"));
    // The name is the last part of the root the folder was built with.
    EXPECT_EQ(gameFolderName(folder), "cstrike");
}

} // namespace
} // namespace rotaplan
