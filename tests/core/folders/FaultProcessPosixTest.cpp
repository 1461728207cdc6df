// Other processes in the way of a save: a save killed at a random moment, and two Rotaplan
// processes saving while a third loads. The file must always be one whole content or the other.

#include "core/editor/EntryList.h"
#include "core/rotation/CycleFile.h"
#include "fs/AccessError.h"
#include "fs/InterruptedSave.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;
using Clock = std::chrono::steady_clock;

using testing::numberedMaps;

// Two contents of very different sizes, so that a cut one shows.
const std::vector<std::string> kShort = {"de_dust2", "cs_office", "de_aztec"};
const std::vector<std::string> kLong = numberedMaps(30000);

// A process that runs `body` and ends there, so that nothing of the test runs twice.
pid_t startProcess(const std::function<void()>& body) {
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        try {
            body();
        } catch (...) {
        }
        ::_exit(0);
    }
    return pid;
}

// Saves the two contents in turn until `until`. Writes 'r' to `progress` once ready to save, and
// 's' after every save.
void saveInTurns(const std::string& path, bool longFirst, Clock::time_point until, int progress) {
    EntryList lists[2];
    lists[0].appendBatch(longFirst ? kLong : kShort);
    lists[1].appendBatch(longFirst ? kShort : kLong);
    (void)!::write(progress, "r", 1);
    for (unsigned turn = 0; Clock::now() < until; ++turn) {
        try {
            testing::saveCycleFile(lists[turn % 2], path);
        } catch (const AccessError&) {
            continue; // the other side holds the file; try again
        }
        (void)!::write(progress, "s", 1);
    }
}

// Reads what the savers wrote to the pipe: the number of saves, and whether one is ready.
struct Progress {
    int saves = 0;
    bool ready = false;

    void take(int fd, bool waitForReady) {
        for (;;) {
            char buffer[256];
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                for (ssize_t i = 0; i < n; ++i) {
                    if (buffer[i] == 's')
                        ++saves;
                    else
                        ready = true;
                }
                continue;
            }
            if (!waitForReady || ready)
                return;
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 10000) <= 0)
                return;
        }
    }
};

bool isOneOfTheTwo(const std::vector<std::string>& entries) {
    return entries == kShort || entries == kLong;
}

// How long two saves of the file take here.
long long twoSavesMicroseconds(const std::string& path) {
    EntryList both[2];
    both[0].appendBatch(kLong);
    both[1].appendBatch(kShort);
    const auto start = Clock::now();
    for (const auto& list : both)
        testing::saveCycleFile(list, path);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// What thirty saves killed at random moments came to.
struct KilledSaves {
    int ended = 0; // saves that ended before their kill
    long long twoSavesMicroseconds = 0;
};

// Saves the two contents in turn in another process, thirty times, each killed at a random
// moment within twice the time two saves take here, so that the kills fall anywhere in a save
// however fast this machine is; `look` sees the file after each kill.
void killSavesAtRandomMoments(const std::string& path, const std::function<void(int round)>& look,
                              KilledSaves& killed) {
    killed.twoSavesMicroseconds = twoSavesMicroseconds(path);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> delayMicroseconds(0, 2 * killed.twoSavesMicroseconds);

    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    Progress progress;
    for (int round = 0; round < 30 && !::testing::Test::HasFatalFailure(); ++round) {
        pid_t saver = startProcess(
            [&] { saveInTurns(path, round % 2 == 0, Clock::time_point::max(), pipe[1]); });
        progress.ready = false;
        progress.take(pipe[0], true);
        ASSERT_TRUE(progress.ready);
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        progress.take(pipe[0], false);
        look(round);
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
    killed.ended = progress.saves;
    EXPECT_GT(progress.saves, 0) << "no save ended before its kill: the kills hit nothing";
}

TEST(FaultProcess, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewContentWhole) {
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
    writeBytes(path, joinCycleText(kShort));
    const std::string shortText = joinCycleText(kShort), longText = joinCycleText(kLong);

    KilledSaves killed;
    ASSERT_NO_FATAL_FAILURE(killSavesAtRandomMoments(
        path,
        [&](int round) {
            const std::string content = readBytes(path);
            ASSERT_TRUE(content == shortText || content == longText)
                << "round " << round << ": " << content.size() << " bytes";
            EntryList cycle;
            testing::loadCycleFile(cycle, path);
            EXPECT_TRUE(isOneOfTheTwo(cycle.entries()));
        },
        killed));
    // A save killed before its rename leaves its unfinished file beside, until the next save.
    int leftovers = -1;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++leftovers;
    std::printf("%d saves ended, %d unfinished files left by kills (two saves take %lld us)\n",
                killed.ended, leftovers, killed.twoSavesMicroseconds);

    // The next save removes what killed saves left beside.
    EntryList cycle;
    cycle.appendBatch(kShort);
    testing::saveCycleFile(cycle, path);
    EXPECT_EQ(readBytes(path), shortText);
    EXPECT_EQ(testing::folderNames(dir.str()), std::vector<std::string>{"mapcycle.txt"});
}

// With a second name the file is written in place, where a kill can leave it part new, part
// old: then the copy in the cache folder puts one whole content back.
TEST(FaultProcess, ASaveInPlaceKilledAtAnyMomentIsPutBackWholeFromItsCopy) {
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
    const std::string shortText = joinCycleText(kShort), longText = joinCycleText(kLong);
    writeBytes(path, shortText);
    ASSERT_EQ(::link(path.c_str(), dir.file("second-name.txt").c_str()), 0);

    KilledSaves killed;
    int putBack = 0;
    ASSERT_NO_FATAL_FAILURE(killSavesAtRandomMoments(
        path,
        [&](int round) {
            if (const auto left = fs::findInterruptedSave(path)) {
                const fs::LeftFile state = fs::restoreInterruptedSave(path, *left);
                ASSERT_NE(state, fs::LeftFile::ChangedSince) << "round " << round;
                putBack += state == fs::LeftFile::AsTheWriteLeftIt;
            }
            const std::string content = readBytes(path);
            ASSERT_TRUE(content == shortText || content == longText)
                << "round " << round << ": " << content.size() << " bytes";
            EXPECT_FALSE(fs::findInterruptedSave(path));
        },
        killed));
    std::printf("%d saves ended, %d killed writes put back (two saves take %lld us)\n",
                killed.ended, putBack, killed.twoSavesMicroseconds);
}

TEST(FaultProcess, LoadsWhileTwoProcessesSaveSeeOneWholeContentOrTheOpenError) {
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
    writeBytes(path, joinCycleText(kShort));
    const std::string openError = "Cannot open file \"" + path + "\". ";

    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    pid_t first = startProcess([&] { saveInTurns(path, true, until, pipe[1]); });
    pid_t second = startProcess([&] { saveInTurns(path, false, until, pipe[1]); });

    int whole = 0, refused = 0;
    std::vector<std::string> wrong;
    while (Clock::now() < until) {
        EntryList cycle;
        try {
            testing::loadCycleFile(cycle, path);
        } catch (const AccessError& error) {
            if (std::string(error.what()).rfind(openError, 0) == 0)
                ++refused;
            else
                wrong.push_back(error.what());
            continue;
        }
        if (isOneOfTheTwo(cycle.entries()))
            ++whole;
        else
            wrong.push_back(std::to_string(cycle.count()) + " entries");
    }
    ::waitpid(first, nullptr, 0);
    ::waitpid(second, nullptr, 0);
    Progress progress;
    progress.take(pipe[0], false);
    ::close(pipe[0]);
    ::close(pipe[1]);

    EXPECT_TRUE(wrong.empty()) << wrong.size() << " loads went wrong, the first: " << wrong.front();
    EXPECT_GT(whole, 0);
    EXPECT_GT(progress.saves, 0);
    std::printf("%d saves; %d loads whole, %d refused with the open error\n", progress.saves, whole,
                refused);
    EntryList cycle;
    testing::loadCycleFile(cycle, path);
    EXPECT_TRUE(isOneOfTheTwo(cycle.entries()));
}

} // namespace
} // namespace rotaplan
