#include "core/folders/GameFiles.h"
#include "tests/ftp/FtpTestFixture.h"
#include "tests/support/BoundedCall.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/ListingBoundCases.h"
#include "tests/support/TcpProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan::testing {
namespace {

// Against a server of the test's own, with the habits it asks for.
class FtpHabitsTest : public FtpFolderFixture, public ::testing::Test {
protected:
    bool start(FtpServer::Habits habits) {
        server_ = std::make_unique<PyftpdlibServer>(habits);
        return prepare(*server_);
    }

    std::unique_ptr<PyftpdlibServer> server_;
};

TEST_F(FtpHabitsTest, AConnectionCutDuringTheUploadLeavesTheOldContent) {
    if (!start({.tls = false, .cutUploadsAfter = 100 * 1024}))
        GTEST_SKIP() << server_->refusal();
    const std::unique_ptr<GameFolder> folder = open();
    const LoadedCycleFile loaded = folder->readCycleFile();
    const std::string content(400 * 1024, 'x');
    const std::string refused = thrownMessage([&] {
        folder->replaceCycleFile([&](const PutPiece& put) { return put(content); }, &loaded.stamp);
    });
    EXPECT_TRUE(refused.starts_with("Cannot write file \"" + address() + "/mapcycle.txt\". "))
        << refused;
    EXPECT_EQ(readBytes(cycleFile()), loaded.bytes);

    // The next save works over a new connection.
    folder->replaceCycleFile([&](const PutPiece& put) { return put("de_new\n"); }, &loaded.stamp);
    EXPECT_EQ(readBytes(cycleFile()), "de_new\n");
}

// A server that keeps part of an upload yet answers 226: the short file never replaces the old.
TEST_F(FtpHabitsTest, AnUploadTheServerCutShortIsNotPutInPlace) {
    if (!start({.tls = false, .truncateUploadsAt = 1000}))
        GTEST_SKIP() << server_->refusal();
    const std::unique_ptr<GameFolder> folder = open();
    const LoadedCycleFile loaded = folder->readCycleFile();
    const std::string content(5000, 'x');
    const std::string refused = thrownMessage([&] {
        folder->replaceCycleFile([&](const PutPiece& put) { return put(content); }, &loaded.stamp);
    });
    EXPECT_EQ(refused, "Cannot write file \"" + address() +
                           "/mapcycle.txt\". The server kept 1000 of 5000 bytes");
    EXPECT_EQ(readBytes(cycleFile()), loaded.bytes);
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
}

// A transfer shorter than the size the server reported, though it says it is complete: the rest
// would be taken for the end of the rotation, or of the map.
TEST_F(FtpHabitsTest, ATransferShorterThanTheFileIsRefused) {
    if (!start({.tls = false, .truncateDownloadsAt = 5000}))
        GTEST_SKIP() << server_->refusal();
    const std::string content(20000, 'x');
    writeBytes(cycleFile(), content);
    writeBytes(mapsFolder() + "/de_big.bsp", content);
    const std::unique_ptr<GameFolder> folder = open();
    const std::string why =
        "The server sent 5000 of the 20000 bytes it reported; the file may have changed while "
        "it was read";
    EXPECT_EQ(thrownMessage([&] { folder->readCycleFile(); }),
              "Cannot read file \"" + address() + "/mapcycle.txt\". " + why);
    const std::unique_ptr<FileRanges> map = folder->openFile("cstrike/maps/de_big.bsp");
    std::string range(8000, '\0');
    EXPECT_EQ(thrownMessage([&] { map->read(0, range.data(), range.size()); }),
              "Cannot read file \"" + address() + "/maps/de_big.bsp\". " +
                  "The server sent 5000 of the 20000 bytes it reported; the file may have "
                  "changed while it was read");
}

TEST_F(FtpHabitsTest, AServerThatWontRenameOverAFileGetsTheBackupSequence) {
    if (!start({.tls = false, .refuseRenameOver = true}))
        GTEST_SKIP() << server_->refusal();
    const std::unique_ptr<GameFolder> folder = open();
    const LoadedCycleFile loaded = folder->readCycleFile();
    const FileStamp written = folder->replaceCycleFile(
        [&](const PutPiece& put) { return put("de_new\r\n"); }, &loaded.stamp);
    EXPECT_EQ(readBytes(cycleFile()), "de_new\r\n");
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
    EXPECT_EQ(folder->readCycleFile().stamp, written);
    // The plain rename was tried, and refused.
    EXPECT_NE(server_->log().find("Can't rename over an existing file."), std::string::npos);
}

// A save killed between the two renames of the backup sequence leaves no mapcycle.txt, and its
// backup on a server that lists no hidden names: the next look finds the backup by its name.
TEST_F(FtpHabitsTest, ABackupTheListingHidesIsFoundByItsName) {
    if (!start({.tls = false,
                .refuseRenameOver = true,
                .renameReplyDelay = std::chrono::milliseconds(500),
                .hideDotFiles = true}))
        GTEST_SKIP() << server_->refusal();
    const std::string old = readBytes(cycleFile());
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        try {
            open()->replaceCycleFile([](const PutPiece& put) { return put("de_new\n"); }, nullptr);
        } catch (...) {
        }
        ::_exit(0);
    }
    // Killed once the old file has gone to its backup, before the new one takes its name.
    for (int wait = 0; wait < 1000 && std::filesystem::exists(cycleFile()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    ASSERT_FALSE(std::filesystem::exists(cycleFile()));

    ASSERT_TRUE(open()->hasCycleFile());
    EXPECT_EQ(readBytes(cycleFile()), old);

    // One left beside the file, which the listing hides as well, is in the way of the next
    // save's backup, and goes.
    writeBytes(folder_ + "/.mapcycle.txt.bak", "de_stale\n");
    open()->replaceCycleFile([](const PutPiece& put) { return put("de_new\n"); }, nullptr);
    EXPECT_EQ(readBytes(cycleFile()), "de_new\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/.mapcycle.txt.bak"));
}

// A host and port whose certificate was accepted speak TLS from then on: a server there that
// refuses it may be another, and gets no password.
TEST_F(FtpHabitsTest, AServerWhoseCertificateWasAcceptedIsRefusedWithoutTls) {
    if (!start({.tls = false}))
        GTEST_SKIP() << server_->refusal();
    const std::string hostPort = "127.0.0.1:" + std::to_string(server_->port());
    writeBytes(knownCertificates(), hostPort + " " + testCertificate().fingerprint + "\n");
    prompter_.answers = {kFtpPassword};
    EXPECT_EQ(thrownMessage([&] { open(); }),
              address() + ": WARNING: the server at " + hostPort +
                  " refuses TLS, though its certificate (" + testCertificate().fingerprint +
                  ") was accepted and is remembered. Someone may be listening in. The "
                  "connection was refused and no password was sent; if the server gave up TLS, "
                  "remove the line of " +
                  hostPort + " from " + knownCertificates() + ".");
    EXPECT_EQ(told(), std::vector<std::string>{});
    EXPECT_EQ(prompter_.prompts, std::vector<std::string>{});
    EXPECT_EQ(server_->log().find("PASS"), std::string::npos) << server_->log();
    EXPECT_EQ(server_->log().find("logged in"), std::string::npos) << server_->log();
}

// Names alone tell no file from a folder: each is asked about.
TEST_F(FtpHabitsTest, AServerThatListsNamesAloneStillShowsOnlyFiles) {
    if (!start({.tls = false, .namesOnly = true}))
        GTEST_SKIP() << server_->refusal();
    writeBytes(mapsFolder() + "/de_dust2.bsp", "map");
    writeBytes(mapsFolder() + "/de aztec.bsp", "");
    std::filesystem::create_directories(mapsFolder() + "/folder.bsp");
    const std::unique_ptr<GameFolder> folder = open();
    std::vector<std::string> files;
    const auto listing = folder->listMaps(kMapMask);
    for (std::string name; listing->next(name);) {
        if (listing->isRegularFile())
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"de aztec.bsp", "de_dust2.bsp"}));

    // The save's look for leftovers works from names too.
    const LoadedCycleFile loaded = folder->readCycleFile();
    folder->replaceCycleFile([&](const PutPiece& put) { return put("de_new\n"); }, &loaded.stamp);
    EXPECT_EQ(readBytes(cycleFile()), "de_new\n");
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
}

void listAll(GameFolder& folder) {
    const std::unique_ptr<MapsListing> listing = folder.listMaps(kMapMask);
    for (std::string name; listing->next(name);) {
    }
}

// A server that lists without end: every listing, wherever it is made, ends at the same bounds,
// with the folder named.
TEST_F(FtpHabitsTest, EveryListingEndsAtItsBounds) {
    if (!start({.tls = false, .endlessListings = {.on = true}}))
        GTEST_SKIP() << server_->refusal();
    std::filesystem::remove(cycleFile());
    expectEveryListingEndsAtItsBounds(address(), [&](const remote::ListingLimits& limits) {
        FtpOptions bounded = options();
        bounded.listingLimits = limits;
        return open(address(), bounded);
    });
}

// A listing sent a byte every 0.5 s keeps the transfer moving, past the stall rule: the
// operation's own limit ends it, and the message says which limit that was.
TEST_F(FtpHabitsTest, AListingThatTricklesEndsAtTheOperationsLimit) {
    if (!start({.tls = false,
                .endlessListings = {.on = true, .delay = std::chrono::milliseconds(500)}}))
        GTEST_SKIP() << server_->refusal();
    FtpOptions with = options();
    with.stallLimit = std::chrono::milliseconds(2000);
    const std::unique_ptr<GameFolder> folder = open(address(), with);
    EXPECT_EQ(thrownWithin(*folder, std::chrono::seconds(20), [&] { listAll(*folder); }),
              "Cannot read folder \"" + address() +
                  "/maps\". The server was too slow: the operation went past its limit of 2 s "
                  "and 1 s for each 4 KiB moved");
}

class FtpStallTest : public FtpFolderFixture, public ::testing::Test {
protected:
    void SetUp() override {
        if (!prepare(pyftpdlibPlain()))
            GTEST_SKIP() << "no FTP server for the test: " << pyftpdlibPlain().refusal();
    }
};

TEST_F(FtpStallTest, AStalledServerGivesAnErrorWithinTheLimit) {
    TcpProxy proxy(pyftpdlibPlain().port());
    FtpOptions with = options();
    with.stallLimit = std::chrono::milliseconds(2000);
    const std::unique_ptr<GameFolder> folder = open(address("ftp", proxy.port()), with);
    proxy.stall();
    const auto started = std::chrono::steady_clock::now();
    const std::string refused = thrownMessage([&] { folder->readCycleFile(); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(refused, "Cannot open file \"" + address("ftp", proxy.port()) +
                           "/mapcycle.txt\". The server stopped answering for 2 s");
}

TEST_F(FtpStallTest, CancelEndsAWaitingCallFromAnotherThread) {
    TcpProxy proxy(pyftpdlibPlain().port());
    const std::unique_ptr<GameFolder> folder = open(address("ftp", proxy.port()), options());
    proxy.stall();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        dynamic_cast<ftp::FtpGameFolder&>(*folder).cancel();
    });
    const std::string refused = thrownMessage([&] { folder->readCycleFile(); });
    canceller.join();
    EXPECT_EQ(refused,
              "Cannot open file \"" + address("ftp", proxy.port()) + "/mapcycle.txt\". Cancelled");
}

} // namespace
} // namespace rotaplan::testing
