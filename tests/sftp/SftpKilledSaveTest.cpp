// A save written in place on the server, killed part-way: the copy kept in the cache folder puts
// one whole content back, as it does for a local file.

#include "cli/NetworkFolderAccess.h"
#include "tests/sftp/LatencyProxy.h"
#include "tests/sftp/SftpTestFixture.h"
#include "tests/support/RunCliInProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan::testing {
namespace {

namespace stdfs = std::filesystem;

// Lines that name maps there are, none twice in a row: the check says nothing of them.
std::string rotationLines(int count) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += line % 2 == 0 ? "de_dust2\n" : "de_aztec\n";
    return text;
}

// The copies in the cache folder the tests keep them in.
std::size_t copiesKept() {
    const stdfs::path folder = stdfs::path(std::getenv("XDG_CACHE_HOME")) / "rotaplan";
    std::size_t copies = 0;
    if (stdfs::exists(folder)) {
        for (const auto& entry : stdfs::directory_iterator(folder))
            copies += entry.path().extension() == ".copy";
    }
    return copies;
}

// The file once the server has written what reached it before the kill.
std::string settled(const std::string& path) {
    for (std::string before = readBytes(path);;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::string now = readBytes(path);
        if (now == before)
            return now;
        before = std::move(now);
    }
}

// mapcycle.txt is a link, which a save writes through, in place. A process saves the long content
// over the short one through a slow link, once to its end for the time it takes, then killed at
// points spread over that time. What a kill left mixed, the check reports and --fix puts back;
// every kill ends in one whole content and no copy left.
TEST_F(SftpTest, ASaveInPlaceKilledAtAnyMomentIsFoundWholeOrPutBack) {
    const std::string shared = folder_ + "/../shared.txt";
    stdfs::remove(cycleFile());
    stdfs::create_symlink("../shared.txt", cycleFile());
    writeBytes(mapsFolder() + "/de_dust2.bsp", "");
    writeBytes(mapsFolder() + "/de_aztec.bsp", "");
    const std::string shortText = "de_aztec\nde_dust2\n";
    const std::string longText = rotationLines(100000);

    LatencyProxy slowLink(sshServer().port(), std::chrono::milliseconds(5));
    const std::string where = "sftp://root@127.0.0.1:" + std::to_string(slowLink.port()) + folder_;
    SftpOptions with = options();
    with.acceptNewHostKey = true;
    const auto opener = networkFolderOpener(prompter_, with);

    // Saves in another process, killed after `delay` unless it ended first; whether it ended.
    const auto saveKilledAfter = [&](std::chrono::steady_clock::duration delay) {
        writeBytes(shared, shortText);
        const pid_t saver = ::fork();
        if (saver == 0) {
            try {
                opener->open(where)->replaceCycleFile(
                    [&](const PutPiece& put) { return put(longText); }, nullptr);
            } catch (...) {
            }
            ::_exit(0);
        }
        const auto until = std::chrono::steady_clock::now() + delay;
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(saver, nullptr, WNOHANG) == saver)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        return false;
    };

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(saveKilledAfter(std::chrono::seconds(60)));
    const auto whole = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(readBytes(shared) == longText);
    EXPECT_EQ(copiesKept(), 0u);

    // On a busy machine the connection's start can swallow a round's kills; the next round
    // kills between the points of the last, until one has come while the file was written.
    constexpr int kKills = 8;
    constexpr int kRounds = 3;
    int kills = 0;
    int mixed = 0;
    for (int round = 0; round < kRounds && mixed == 0; ++round) {
        for (int kill = 1; kill <= kKills && (round == 0 || mixed == 0); ++kill) {
            ++kills;
            const int at = kill * kRounds + round;
            SCOPED_TRACE("killed after " + std::to_string(at) + "/" +
                         std::to_string((kKills + 1) * kRounds) + " of the save's time");
            saveKilledAfter(whole * at / ((kKills + 1) * kRounds));
            const std::string left = settled(shared);
            if (left != shortText && left != longText) {
                ++mixed;
                cli::NetworkFolderAccess folders(prompter_, {.sftp = with, .ftp = {}});
                const ProgramOutcome checked = runCli({"check", "--lines-only", where}, folders);
                EXPECT_EQ(checked.exitCode, 1);
                EXPECT_NE(checked.out.find(where + "/mapcycle.txt: warning: a save was interrupted "
                                                   "part-way"),
                          std::string::npos)
                    << checked.out;
                EXPECT_TRUE(readBytes(shared) == left);
                const ProgramOutcome fixed =
                    runCli({"check", "--lines-only", "--fix", where}, folders);
                EXPECT_NE(fixed.out.find(where + "/mapcycle.txt: fixed: put back the content "
                                                 "from before an interrupted save"),
                          std::string::npos)
                    << fixed.out;
            } else {
                opener->open(where)->interruptedSave(true);
            }
            const std::string now = readBytes(shared);
            EXPECT_TRUE(now == shortText || now == longText) << now.size() << " bytes";
            EXPECT_TRUE(stdfs::is_symlink(cycleFile()));
            EXPECT_EQ(copiesKept(), 0u);
        }
    }
    EXPECT_GT(mixed, 0) << "no kill came while the file was written";
    std::printf("%d of %d kills left the file part new, part old\n", mixed, kills);
}

} // namespace
} // namespace rotaplan::testing
