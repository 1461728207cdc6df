// A mapcycle.txt that is a link, in a folder that others can write: the save follows it only
// where the kernel's own rule (fs.protected_symlinks) would, so that nobody can plant a link
// that leads a root save to another file.

#include "fs/FileIo.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/SyscallFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <cerrno>
#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// kServer is used as a folder owner, kEditor as a saver without root, and kStranger as the owner
// of planted links.
constexpr uid_t kServer = 64010;
constexpr uid_t kEditor = 64011;
constexpr uid_t kStranger = 64012;

// Each case sets the shared folder's owner and mode, the link's own owner, and the uid that saves
// (0 means this root process). followed says whether the save may go through the link.
struct LinkCase {
    const char* name;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t linkOwner;
    uid_t saver;
    bool followed;
};

// The rule encoded here: in a sticky folder that others can write, a link is followed only if its
// owner is the folder's owner or the saver. In a folder that others cannot write, or one that is
// not sticky, it is always followed. For example, a 01777 root folder with a kStranger link and a
// root saver is refused.
const LinkCase kCases[] = {
    {"StickySharedFolderAStrangersLink", 0, 01777, kStranger, 0, false},
    {"StickySharedFolderTheFolderOwnersLink", kServer, 01777, kServer, 0, true},
    {"StickySharedFolderTheSaversOwnLink", 0, 01777, 0, 0, true},
    {"StickySharedFolderAStrangersLinkForAnEditor", 0, 01777, kStranger, kEditor, false},
    {"StickySharedFolderTheEditorsOwnLink", 0, 01777, kEditor, kEditor, true},
    {"StickyFolderOthersCannotWrite", 0, 01775, kStranger, 0, true},
    {"SharedFolderNotSticky", 0, 0777, kStranger, 0, true},
};

TEST(SaveLinks, FollowsALinkOnlyWhereTheKernelWould) {
    for (const LinkCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make links of other accounts";
        TempDir dir;
        // 0755 lets a saver who is not root reach into the temporary folder.
        ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
        const std::string shared = dir.file("shared");
        const std::string link = shared + "/mapcycle.txt";
        const std::string target = dir.file("target.txt");
        stdfs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        writeBytes(target, "old\r\n");
        // The target is 0666 so that an unprivileged saver could write it if the link were
        // followed, and a refusal can only come from the link rule.
        ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        stdfs::create_symlink(target, link);
        // lchown changes the owner of the link itself, not of the file it names.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        // Loads and then saves, joining both outcomes with " | " so one string compares both. It
        // runs either in this process or, through runAs, under the saver's uid, gid and groups.
        auto save = [&] {
            std::string loaded;
            try {
                loaded = fs::readWholeFile(link);
            } catch (const std::exception& error) {
                loaded = error.what();
            }
            try {
                fs::replaceFile(link, "new\r\n");
            } catch (const std::exception& error) {
                return loaded + " | " + error.what();
            }
            return loaded + " | saved";
        };
        const std::string result =
            c.saver == 0 ? save() : testing::runAs(c.saver, c.saver, {c.saver}, save);
        if (c.followed) {
            EXPECT_EQ(result, "old\r\n | saved");
            EXPECT_EQ(readBytes(target), "new\r\n");
        } else {
            // A refused link shows up as Permission denied, both on the load's open and on the
            // save's create.
            EXPECT_EQ(result, "Cannot open file \"" + link +
                                  "\". Permission denied | Cannot create file \"" + link +
                                  "\". Permission denied");
            EXPECT_EQ(readBytes(target), "old\r\n");
        }
        // The save must keep the link as a link, leave no temporary file in the shared folder, and
        // create nothing beside the target.
        EXPECT_TRUE(stdfs::is_symlink(link));
        EXPECT_EQ(testing::folderNames(shared), std::vector<std::string>{"mapcycle.txt"});
        EXPECT_EQ(testing::folderNames(dir.str()),
                  (std::vector<std::string>{"shared", "target.txt"}));
    }
}

// What the SIGSYS handler swaps in, at the open of a name it is told of, once.
struct SwapAtOpen {
    const char* from = nullptr; // a stranger's link, renamed over...
    const char* to = nullptr;   // ...the shared file
    const char* names[2] = {};  // the names whose open sets it off
    bool done = false;
};
// This is global because the signal handler can reach only global state.
SwapAtOpen swapAtOpen;

void swapThenOpen(int, siginfo_t*, void* context) {
    // The handler reads the trapped openat's arguments from the saved x86-64 registers: RDI is the
    // folder descriptor, RSI the path, RDX the flags and R10 the mode.
    greg_t* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const std::string_view path = reinterpret_cast<const char*>(regs[REG_RSI]);
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
    // name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (!swapAtOpen.done && (name == swapAtOpen.names[0] || name == swapAtOpen.names[1])) {
        swapAtOpen.done = true;
        ::rename(swapAtOpen.from, swapAtOpen.to);
    }
    // The handler makes the openat itself, adding O_NOCTTY, the same flag that was handed to
    // trapOpens.
    const long fd = ::syscall(SYS_openat, regs[REG_RDI], regs[REG_RSI], regs[REG_RDX] | O_NOCTTY,
                              regs[REG_R10]);
    // Writing the result, or -errno, into the saved RAX makes the trapped call appear to return it
    // once the handler ends.
    regs[REG_RAX] = fd < 0 ? -errno : fd;
}

// The swap made at the very moment between the check of the shared file and its open: the
// save (or the load) must refuse, not write (or read) the file the stranger's link leads to.
TEST(SaveLinks, ALinkSwappedInBetweenTheCheckAndTheOpenIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make links of other accounts";
    // The same swap is run once against a save and once against a load.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "load");
        TempDir dir;
        const std::string shared = dir.file("shared");
        const std::string victim = dir.file("victim.txt");
        const std::string cycle = dir.file("game/mapcycle.txt");
        const std::string strangersLink = shared + "/planted";
        stdfs::create_directories(dir.file("game"));
        stdfs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        writeBytes(shared + "/cycle.txt", "de_dust2\r\n");
        writeBytes(victim, "private\n");
        // The victim gets a second name so that a save reaching it would write it in place instead
        // of renaming over it.
        ASSERT_EQ(::link(victim.c_str(), dir.file("victim-again.txt").c_str()), 0);
        stdfs::create_symlink(shared + "/cycle.txt", cycle);
        stdfs::create_symlink(victim, strangersLink);
        ASSERT_EQ(::lchown(strangersLink.c_str(), kStranger, kStranger), 0);
        const std::string target = shared + "/cycle.txt";
        // This arms the handler: the first open of mapcycle.txt or cycle.txt renames the planted
        // link over cycle.txt. The c_str pointers stay valid while the strings live in this
        // iteration.
        swapAtOpen = {strangersLink.c_str(), target.c_str(), {"mapcycle.txt", "cycle.txt"}, false};

        const std::string noTrap = "<no trap>";
        // The first lambda installs the SIGSYS handler and the trap in the child. When that fails,
        // the result is noTrap and the test skips.
        const std::string result = testing::runInChild(
            [&] {
                struct sigaction action {};
                action.sa_sigaction = swapThenOpen;
                action.sa_flags = SA_SIGINFO;
                return ::sigaction(SIGSYS, &action, nullptr) == 0 &&
                       testing::trapOpens(save ? O_RDWR : O_RDONLY, O_NOCTTY);
            },
            [&] {
                std::string outcome;
                try {
                    if (save) {
                        fs::replaceFile(cycle, "de_nuke\r\n");
                        outcome = "saved";
                    } else {
                        outcome = "read " + fs::readWholeFile(cycle);
                    }
                } catch (const std::exception& error) {
                    outcome = error.what();
                }
                return outcome + (swapAtOpen.done ? " | swapped" : " | not swapped");
            },
            noTrap);
        if (result == noTrap)
            GTEST_SKIP() << "this machine does not let the test trap system calls (seccomp)";
        // Both the refusal and " | swapped" are expected, which shows the swap really fell between
        // the check and the open.
        EXPECT_EQ(result, (save ? "Cannot create file \"" : "Cannot open file \"") + cycle +
                              "\". Permission denied | swapped");
        EXPECT_EQ(readBytes(victim), "private\n");
    }
}

// Another user swaps the shared file behind a link between a file and a link of their own to a
// file with a second name, which a save writes in place, while saves and loads go through the
// link: none may write or read the file the stranger's link leads to, whenever the swap falls.
TEST(SaveLinks, ATargetSwappedForAStrangersLinkMeanwhileIsNeitherWrittenNorRead) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make links of other accounts";
    TempDir dir;
    const std::string shared = dir.file("shared");
    const std::string master = dir.file("master.txt");
    const std::string victim = dir.file("victim.txt");
    const std::string cycle = dir.file("game/mapcycle.txt");
    stdfs::create_directories(dir.file("game"));
    stdfs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    writeBytes(master, "de_dust2\r\n");
    writeBytes(victim, "private\n");
    ASSERT_EQ(::link(victim.c_str(), dir.file("victim-again.txt").c_str()), 0);
    // shared/cycle.txt is a second name of master, so a save through the link writes it in place.
    ASSERT_EQ(::link(master.c_str(), (shared + "/cycle.txt").c_str()), 0);
    stdfs::create_symlink(shared + "/cycle.txt", cycle);

    // The child flips cycle.txt forever between a name of master and a kStranger-owned link to the
    // victim. Each rename swaps it in one step, and errors are ignored because the temporary names
    // may already exist.
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        if (::chdir(shared.c_str()) != 0)
            ::_exit(1);
        for (;;) {
            static_cast<void>(::link(master.c_str(), "file.tmp"));
            static_cast<void>(::rename("file.tmp", "cycle.txt"));
            static_cast<void>(::symlink(victim.c_str(), "link.tmp"));
            static_cast<void>(::lchown("link.tmp", kStranger, kStranger));
            static_cast<void>(::rename("link.tmp", "cycle.txt"));
        }
    }
    bool victimRead = false;
    // This runs up to 3000 rounds, stopping early once the victim was read or its content changed.
    for (int i = 0; i < 3000 && !victimRead && readBytes(victim) == "private\n"; ++i) {
        try {
            // Saves and loads that land on the stranger's link are expected to fail, so their
            // errors are ignored.
            fs::replaceFile(cycle, "de_nuke\r\n");
        } catch (const std::exception&) {
        }
        try {
            victimRead = fs::readWholeFile(cycle) == "private\n";
        } catch (const std::exception&) {
        }
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    // Whenever the swaps fell, the victim must stay unwritten and must never have been read.
    EXPECT_EQ(readBytes(victim), "private\n");
    EXPECT_FALSE(victimRead);
}

} // namespace
} // namespace rotaplan
