/*
 * Mounts a 64 KiB tmpfs over the test's game folder and saves a rotation far larger than that over
 * SFTP. The save is tried once by the default path, a new file renamed over the old one, and once
 * as a user who can only write the file in place. SmallDisk owns the mount: its constructor
 * records why the mount failed instead of throwing, and its destructor unmounts only a mount that
 * succeeded. Each pass expects the failed save to leave the old bytes and no leftovers, and a
 * small save made afterwards to go through.
 */
#include "tests/sftp/SftpTestFixture.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>

namespace rotaplan::testing {
namespace {

// A small tmpfs mounted over a folder, hiding what was there until it is unmounted.
class SmallDisk {
public:
    SmallDisk(std::string folder, const std::string& size) : folder_(std::move(folder)) {
        const std::string options = "size=" + size + ",mode=0755";
        // Mounting needs privileges; without them the reason is kept and the test skips.
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            refusal_ = "mount of a tmpfs refused: " + std::string(std::strerror(errno));
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (refusal_.empty())
            ::umount2(folder_.c_str(), MNT_DETACH);
    }

    const std::string& refusal() const { return refusal_; }

private:
    std::string folder_;
    std::string refusal_;
};

// A save that outgrows the server's disk fails while writing: the old content stays, the
// message says why, nothing is left beside the file, and a save that fits goes through after.
TEST_F(SftpTest, FullRemoteDiskLeavesTheOldContent) {
    const SmallDisk disk(folder_, "64k");
    if (!disk.refusal().empty())
        GTEST_SKIP() << disk.refusal();
    // The mount hides the maps folder the fixture made, so it is made again on the tmpfs.
    std::filesystem::create_directories(mapsFolder());
    const std::string old = "de_dust2\r\nde_aztec\n";
    // 262144 bytes is four times the 65536-byte disk, so the write runs out of space partway.
    const std::string larger(256 * 1024, 'x');
    const struct {
        const char* name;
        bool inPlace;
    } rows[] = {{"a new file renamed over it", false}, {"written in place", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The tmpfs starts empty, and each pass needs the same old content to compare against.
        writeBytes(cycleFile(), old);
        std::string where = address();
        SftpOptions with = options();
        TempDir client;
        if (row.inPlace) {
            const std::optional<std::string> user = userWhoCanOnlyWriteTheFile();
            if (!user) {
                // Only this row is skipped; the rename row has already run.
                std::printf("skipped: cannot make a user with a password (useradd, chpasswd)\n");
                continue;
            }
            with = keylessOptions(client);
            where = address(*user + "@testserver");
            prompter_.answers = {kTestPassword};
        }
        const std::unique_ptr<GameFolder> folder = open(where, with);
        const LoadedCycleFile loaded = folder->readCycleFile();
        const std::string refused = thrownMessage([&] {
            folder->replaceCycleFile([&](const PutPiece& put) { return put(larger); },
                                     &loaded.stamp);
        });
        EXPECT_TRUE(refused.starts_with("Cannot write file \"" + where + "/mapcycle.txt\". "))
            << refused;
        EXPECT_TRUE(refused.find("the disk on the server is full") != std::string::npos) << refused;
        EXPECT_EQ(readBytes(cycleFile()), old);
        EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));

        // A fresh stamp is read after the failed save, for the save that fits.
        const LoadedCycleFile again = folder->readCycleFile();
        folder->replaceCycleFile([](const PutPiece& put) { return put("de_inferno\n"); },
                                 &again.stamp);
        EXPECT_EQ(readBytes(cycleFile()), "de_inferno\n");
        EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
    }
}

} // namespace
} // namespace rotaplan::testing
