/*
 * Exercises a game folder opened over SFTP through the fixture's server: reading, listing and
 * saving the rotation file, and how odd files on the server are treated. Saves go through
 * replaceCycleFile with the stamp from the last read, and most save tests check that only
 * mapcycle.txt and maps remain in the folder afterwards. Two helpers shorten the calls: savedWith
 * saves a content and returns it, and listed collects the regular files that a mask lists.
 */
#include "core/folders/GameFiles.h"
#include "tests/sftp/SftpTestFixture.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LoginFolderGame.h"
#include "tests/support/ReplaceFileContract.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan::testing {
namespace {

namespace stdfs = std::filesystem;

std::string savedWith(GameFolder& folder, const std::string& content,
                      const FileStamp* expected = nullptr) {
    folder.replaceCycleFile([&](const PutPiece& put) { return put(content); }, expected);
    return content;
}

std::vector<std::string> listed(GameFolder& folder, const std::string& mask) {
    std::vector<std::string> names;
    const std::unique_ptr<MapsListing> listing = folder.listMaps(mask);
    // next fills name until the listing ends; the names are then sorted, so comparisons do not
    // depend on the order the server sends.
    for (std::string name; listing->next(name);) {
        if (listing->isRegularFile())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SftpTest, LoadScanAndSaveRoundTripByteForByte) {
    // The length 25 is given because of the NUL byte: 10 bytes for the first line, 10 non-ASCII
    // bytes, then a newline, the NUL, x and two newlines.
    const std::string bytes("de_dust2\r\n\xd0\xba\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0\n\0x\n\n", 25);
    writeBytes(cycleFile(), bytes);
    writeBytes(mapsFolder() + "/de_dust2.bsp", "BSP");
    writeBytes(mapsFolder() + "/CS_OFFICE.BSP", "BSP");
    writeBytes(mapsFolder() + "/readme.txt", "");
    stdfs::create_directories(mapsFolder() + "/folder.bsp");
    stdfs::create_symlink("de_dust2.bsp", mapsFolder() + "/linked.bsp");

    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_EQ(folder->cycleFileName(), address() + "/mapcycle.txt");
    EXPECT_TRUE(isGameFolder(*folder));
    const LoadedCycleFile loaded = folder->readCycleFile();
    EXPECT_EQ(loaded.bytes, bytes);
    // An upper-case .BSP passes the mask and a link to a map counts as a regular file, while the
    // folder named folder.bsp and readme.txt are left out.
    EXPECT_EQ(listed(*folder, kMapMask),
              (std::vector<std::string>{"CS_OFFICE.BSP", "de_dust2.bsp", "linked.bsp"}));

    std::string large;
    // 20000 lines of "map_N\r\n" come to 208890 bytes: 7 bytes each for one-digit N, rising to 11
    // for five digits.
    for (int i = 0; i < 20000; ++i)
        large += "map_" + std::to_string(i) + "\r\n";
    savedWith(*folder, large, &loaded.stamp);
    EXPECT_EQ(readBytes(cycleFile()), large);
    EXPECT_EQ(folder->readCycleFile().bytes, large);
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
}

TEST_F(SftpTest, ReplacesAnyFileOfTheFoldersOrMakesIt) {
    for (const bool atomic : {true, false}) {
        // Both rename modes run the shared contract; de_r.res is removed before each pass, so
        // every pass starts without it.
        SCOPED_TRACE(atomic ? "posix-rename" : "through a backup");
        std::filesystem::remove(mapsFolder() + "/de_r.res");
        SftpOptions with = options();
        with.atomicRename = atomic;
        expectFilesReplacedSafely(*open(address(), with), mapsFolder());
    }
}

TEST_F(SftpTest, SaveKeepsTheModeWhicheverWayItRenames) {
    for (const bool atomic : {true, false}) {
        SCOPED_TRACE(atomic ? "posix-rename" : "through a backup");
        ::chmod(cycleFile().c_str(), 0640);
        SftpOptions with = options();
        with.atomicRename = atomic;
        const std::unique_ptr<GameFolder> folder = open(address(), with);
        const LoadedCycleFile loaded = folder->readCycleFile();
        const std::string content = atomic ? "de_nuke\n" : "de_train\n";
        const FileStamp stamp = folder->replaceCycleFile(
            [&](const PutPiece& put) { return put(content); }, &loaded.stamp);
        EXPECT_EQ(readBytes(cycleFile()), content);
        struct stat st {};
        ASSERT_EQ(::stat(cycleFile().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(stamp, folder->readCycleFile().stamp);
        EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
    }
}

TEST_F(SftpTest, FileChangedOnTheServerSinceTheLoadIsRefusedAndKept) {
    const std::unique_ptr<GameFolder> folder = open();
    const LoadedCycleFile loaded = folder->readCycleFile();
    // The hand edit after the read makes the stamp stale, so the save throws FileChanged and the
    // hand-written bytes stay.
    writeBytes(cycleFile(), "changed by hand, longer\n");
    EXPECT_THROW(savedWith(*folder, "mine\n", &loaded.stamp), FileChanged);
    EXPECT_EQ(readBytes(cycleFile()), "changed by hand, longer\n");
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
}

TEST_F(SftpTest, LeftoversOfEndedSavesAreDealtWithAndFreshOnesKept) {
    // The two temporary names differ only in the number where the fresh one carries the current
    // time; after the save the stale one and the backup are expected gone and the fresh one kept.
    const std::string stale = ".mapcycle.txt.1000000000-abcdefABCDEF.tmp";
    const std::string fresh =
        ".mapcycle.txt." + std::to_string(::time(nullptr)) + "-abcdefABCDEF.tmp";
    const std::string backup = ".mapcycle.txt.1000000000-abcdefABCDE1.bak";
    writeBytes(folder_ + "/" + stale, "half");
    writeBytes(folder_ + "/" + fresh, "being written");
    writeBytes(folder_ + "/" + backup, "old rotation\n");
    stdfs::remove(cycleFile());

    // The check finds the rotation the ended save had moved aside.
    const std::unique_ptr<GameFolder> folder = open();
    // With mapcycle.txt removed but a backup present, opening brings the backup's content back as
    // the rotation.
    EXPECT_TRUE(folder->hasCycleFile());
    EXPECT_EQ(readBytes(cycleFile()), "old rotation\n");

    savedWith(*folder, "new\n");
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{fresh, "mapcycle.txt", "maps"}));
}

TEST_F(SftpTest, TenThousandMapsAreListed) {
    std::vector<std::string> expected;
    // Numbering from 100000 gives every name six digits, so the sorted listing comes out in the
    // order written and equals expected.
    for (int i = 0; i < 10000; ++i) {
        expected.push_back("map" + std::to_string(100000 + i) + ".bsp");
        writeBytes(mapsFolder() + "/" + expected.back(), "");
    }
    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_EQ(listed(*folder, kMapMask), expected);
}

// A sparse file: refused by its size, before any of it is read.
TEST_F(SftpTest, RotationBeyondTheBoundIsRefusedUnread) {
    // resize_file makes a 300 MiB sparse file, over the 256 MiB bound, so the refusal comes from
    // the size alone.
    stdfs::resize_file(cycleFile(), 300ull * 1024 * 1024);
    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_EQ(thrownMessage([&] { folder->readCycleFile(); }),
              "Cannot read file \"" + address() + "/mapcycle.txt\". It is larger than 256 MiB");
}

TEST_F(SftpTest, MissingFilesAndFoldersAnswerTheCheck) {
    stdfs::remove(cycleFile());
    stdfs::remove(mapsFolder());
    // A folder stands where the rotation file should be: the check reports no file, and reading
    // says it is not a regular file.
    stdfs::create_directories(cycleFile());
    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_FALSE(folder->hasCycleFile());
    EXPECT_FALSE(folder->hasMapsFolder());
    EXPECT_EQ(listed(*folder, kMapMask), std::vector<std::string>{});
    EXPECT_EQ(thrownMessage([&] { folder->readCycleFile(); }),
              "Cannot open file \"" + address() + "/mapcycle.txt\". It is not a regular file");
}

// Opening a FIFO would hang the server's SFTP process until something wrote to it.
TEST_F(SftpTest, AFifoIsRefusedBeforeAnyOpen) {
    stdfs::remove(cycleFile());
    ASSERT_EQ(::mkfifo(cycleFile().c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((mapsFolder() + "/de_pipe.bsp").c_str(), 0644), 0);
    // A server left waiting on one is set free at the end: a writer comes and goes.
    const struct Release {
        std::vector<std::string> fifos;
        // Opening each FIFO read-write without blocking and closing it again gives any server open
        // waiting on it a writer, so nothing is left hanging once the test ends.
        ~Release() {
            for (const std::string& fifo : fifos)
                ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
        }
    } release{{cycleFile(), mapsFolder() + "/de_pipe.bsp"}};

    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_EQ(thrownMessage([&] { folder->readCycleFile(); }),
              "Cannot open file \"" + address() + "/mapcycle.txt\". It is not a regular file");
    // openFile takes a path that starts at the game folder's name, so cstrike/maps/de_pipe.bsp is
    // the maps folder under this address.
    EXPECT_EQ(thrownMessage([&] { folder->openFile("cstrike/maps/de_pipe.bsp"); }),
              "Cannot open file \"" + address() + "/maps/de_pipe.bsp\". It is not a regular file");
    EXPECT_EQ(thrownMessage([&] { savedWith(*folder, "de_mine\n"); }),
              "Cannot create file \"" + address() + "/mapcycle.txt\". It is not a regular file");
}

TEST_F(SftpTest, AGameFolderInTheLoginFolderFindsTheFilesBesideIt) {
    // The address starts in the login folder through ~, and the shared helper checks that files
    // beside the game folder are found there.
    const std::string address = "sftp://testserver/~/cstrike";
    expectGameInLoginFolder(sshServer().serverFolder(), address,
                            [&] { return open(address, options()); });
}

} // namespace
} // namespace rotaplan::testing
