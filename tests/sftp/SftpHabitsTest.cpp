// Against SFTP servers with habits OpenSSH lacks but the protocol allows: answers shorter than
// asked for, sizes that are not the file's, listings without end.

#include "cli/NetworkFolderAccess.h"
#include "core/folders/GameFiles.h"
#include "core/folders/GameFolder.h"
#include "fs/AccessError.h"
#include "remote/NetworkFolderOpener.h"
#include "tests/sftp/ParamikoServer.h"
#include "tests/support/BoundedCall.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/ListingBoundCases.h"
#include "tests/support/RunCliInProcess.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

namespace rotaplan::testing {
namespace {

class SftpHabitsTest : public ::testing::Test {
protected:
    // False, with the server's refusal, where the machine can't run it.
    bool start(ParamikoServer::Habits habits) {
        server_ = std::make_unique<ParamikoServer>(habits);
        if (!server_->refusal().empty())
            return false;
        folder_ = root_.file("cstrike");
        std::filesystem::create_directories(folder_ + "/maps");
        writeBytes(cycleFile(), "de_dust2\r\nde_aztec\n");
        return true;
    }

    std::string cycleFile() const { return folder_ + "/mapcycle.txt"; }
    std::string address() const { return server_->address(folder_); }

    sftp::SftpOptions options() const {
        sftp::SftpOptions options;
        options.sshDirectory = server_->sshDirectory();
        options.stallLimit = std::chrono::milliseconds(3000);
        return options;
    }
    std::unique_ptr<GameFolderOpener> opener(sftp::SftpOptions with) {
        return remote::networkFolderOpener(prompter_, {.sftp = std::move(with), .ftp = {}});
    }
    std::unique_ptr<GameFolder> open() { return opener(options())->open(address()); }

    TempDir root_;
    std::string folder_;
    std::unique_ptr<ParamikoServer> server_;
    ScriptedPrompter prompter_;
};

std::string numberedLines(int count) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += "de_rotation_map_" + std::to_string(line) + "\n";
    return text;
}

// However short the answers, the whole file is read: the rotation, and a map file's ranges.
TEST_F(SftpHabitsTest, ShortAnswersAreAskedAgainUntilTheWholeFileIsRead) {
    const struct {
        std::size_t cap;
        std::string content;
    } rows[] = {
        {32768, numberedLines(6000)},
        {65000, numberedLines(6000)},
        {1, numberedLines(40)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("answers of at most " + std::to_string(row.cap) + " bytes");
        if (!start({.readCap = row.cap}))
            GTEST_SKIP() << server_->refusal();
        writeBytes(cycleFile(), row.content);
        writeBytes(folder_ + "/maps/de_big.bsp", row.content);
        const std::unique_ptr<GameFolder> folder = open();
        EXPECT_TRUE(folder->readCycleFile().bytes == row.content);
        const std::unique_ptr<FileRanges> map = folder->openFile("cstrike/maps/de_big.bsp");
        std::string range(row.content.size(), '\0');
        EXPECT_EQ(map->read(0, range.data(), range.size()), row.content.size());
        EXPECT_TRUE(range == row.content);
    }
}

// A size the file does not have: refused, and --fix writes nothing.
TEST_F(SftpHabitsTest, AFileThatIsNotTheSizeTheServerReportedIsRefused) {
    const std::string content = numberedLines(3000) + "DE_DUST2\n";
    const std::string size = std::to_string(content.size());
    const struct {
        int offset;
        std::string why;
    } rows[] = {
        {100, "The server sent " + size + " of the " + std::to_string(content.size() + 100) +
                  " bytes it reported; the file may have changed while it was read"},
        {-100, "The server sent more than the " + std::to_string(content.size() - 100) +
                   " bytes it reported; the file may have changed while it was read"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        if (!start({.sizeOffset = row.offset}))
            GTEST_SKIP() << server_->refusal();
        writeBytes(cycleFile(), content);
        writeBytes(folder_ + "/maps/de_dust2.bsp", "");
        const std::unique_ptr<GameFolder> folder = open();
        EXPECT_EQ(thrownMessage([&] { folder->readCycleFile(); }),
                  "Cannot read file \"" + address() + "/mapcycle.txt\". " + row.why);

        cli::NetworkFolderAccess folders(prompter_, {.sftp = options(), .ftp = {}});
        const ProgramOutcome fixed = runCli({"check", "--fix", "--lines-only", address()}, folders);
        EXPECT_EQ(fixed.exitCode, 2);
        EXPECT_TRUE(readBytes(cycleFile()) == content) << fixed.out;
    }
}

void listAll(GameFolder& folder) {
    const std::unique_ptr<MapsListing> listing = folder.listMaps(kMapMask);
    for (std::string name; listing->next(name);) {
    }
}

// A server that lists without end: every listing, wherever it is made, ends at the same bounds,
// with the folder named.
TEST_F(SftpHabitsTest, EveryListingEndsAtItsBounds) {
    if (!start({.endlessListings = {.on = true}}))
        GTEST_SKIP() << server_->refusal();
    std::filesystem::remove(cycleFile());
    expectEveryListingEndsAtItsBounds(address(), [&](const remote::ListingLimits& limits) {
        sftp::SftpOptions bounded = options();
        bounded.listingLimits = limits;
        return opener(bounded)->open(address());
    });
}

// Each answer comes within the stall limit, but the listing never ends: the operation's own
// limit ends it, and the message says which limit that was.
TEST_F(SftpHabitsTest, AListingThatTricklesEndsAtTheOperationsLimit) {
    if (!start({.endlessListings = {.on = true, .delay = std::chrono::milliseconds(300)}}))
        GTEST_SKIP() << server_->refusal();
    sftp::SftpOptions with = options();
    with.stallLimit = std::chrono::milliseconds(2000);
    const std::unique_ptr<GameFolder> folder = opener(with)->open(address());
    EXPECT_EQ(thrownWithin(*folder, std::chrono::seconds(20), [&] { listAll(*folder); }),
              "Cannot read folder \"" + address() +
                  "/maps\". The server was too slow: the operation went past its limit of 2 s "
                  "and 1 s for each 4 KiB moved");
}

} // namespace
} // namespace rotaplan::testing
