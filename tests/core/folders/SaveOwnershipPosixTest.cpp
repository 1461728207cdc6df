// Saves into a live server's folder by other accounts, with attributes, and on mounts: the file
// keeps its owner, group, mode, attributes and other names. Whether it is a new file afterwards
// (renamed over the old one) or the same one (written in place) shows which path the save took.
// The accounts are bare ids, which need no entry in the user database.

#include "core/editor/EntryList.h"
#include "core/rotation/CycleFile.h"
#include "fs/AccessError.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/SavedFileState.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::kNewEntries;
using testing::kOldEntries;
using testing::nameContent;
using testing::TempDir;
using testing::writeBytes;

constexpr uid_t kServer = 64010;   // the server's account, with a group of the same id
constexpr uid_t kEditor = 64011;   // an admin who is also in the server's group
constexpr uid_t kStranger = 64012; // anyone else

struct Account {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
const Account kRoot{0, 0, {0}};
const Account kServerAccount{kServer, kServer, {kServer}};
const Account kEditorAccount{kEditor, kEditor, {kEditor, kServer}};

// An access control list as the kernel stores it: (tag, permissions, id) entries in order.
using AclEntry = std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>;
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20;
constexpr std::uint32_t kNoId = 0xffffffff;

std::string accessList(const std::vector<AclEntry>& entries) {
    std::string bytes(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(bytes.data(), &version, 4);
    for (const auto& [tag, perm, id] : entries) {
        char entry[8];
        std::memcpy(entry, &tag, 2);
        std::memcpy(entry + 2, &perm, 2);
        std::memcpy(entry + 4, &id, 4);
        bytes.append(entry, 8);
    }
    return bytes;
}

// user::rw- user:stranger:rw- group::r-- mask::rw- other::---, so the mode reads 0660.
const std::string kFileAcl = accessList({{kUserObj, 6, kNoId},
                                         {kUser, 6, kStranger},
                                         {kGroupObj, 4, kNoId},
                                         {kMask, 6, kNoId},
                                         {kOther, 0, kNoId}});
const std::string kFolderDefaultAcl = accessList({{kUserObj, 7, kNoId},
                                                  {kUser, 7, kStranger},
                                                  {kGroupObj, 5, kNoId},
                                                  {kMask, 7, kNoId},
                                                  {kOther, 5, kNoId}});

void check(bool done, const std::string& what) {
    if (!done)
        throw std::runtime_error(what + ": " + std::strerror(errno));
}

void own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    check(::chown(path.c_str(), uid, gid) == 0 && ::chmod(path.c_str(), mode) == 0,
          "chown " + path);
}

void setAttribute(const std::string& path, const char* name, const std::string& value) {
    check(::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0,
          std::string("setxattr ") + name);
}

struct Game {
    std::string top;    // the folder the game folder is in
    std::string folder; // the game folder
    std::string path;   // its mapcycle.txt

    // The game folder and its file with these owners and modes.
    void make(uid_t folderOwner, mode_t folderMode, uid_t fileOwner, gid_t fileGroup,
              mode_t fileMode) const {
        stdfs::create_directory(folder);
        own(folder, folderOwner, folderOwner, folderMode);
        writeBytes(path, joinCycleText(kOldEntries));
        own(path, fileOwner, fileGroup, fileMode);
    }
};

// Mounts `from` on `on` with bindfs and these options; its daemon ends with the unmount.
void mountBindfs(const std::string& options, const std::string& from, const std::string& on) {
    const std::string command = "bindfs " + options + " '" + from + "' '" + on + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("skip: bindfs cannot mount here (not installed, or no FUSE)");
}

struct OwnershipCase {
    const char* name;
    // Readies the game folder, as root.
    std::function<void(const Game&)> prepare;
    Account saver;
    // With ids written by name; "srv" is the server's account and group.
    const char* expected;
    // Mounts something: runs in a mount namespace of its own, and `prepare` may mount there.
    bool mounts = false;
};

const OwnershipCase kCases[] = {
    // An admin in the server's group: a new file would belong to the admin, not the server.
    {"EditorInTheServersGroup",
     [](const Game& g) { g.make(kServer, 0775, kServer, kServer, 0660); }, kEditorAccount,
     "saved | new srv:srv 660 in place | mapcycle.txt"},
    // The set-group-id bit too: a change of owner clears it, so the mode is set last.
    {"TheServerItself", [](const Game& g) { g.make(kServer, 0775, kServer, kServer, 02660); },
     kServerAccount, "saved | new srv:srv 2660 renamed | mapcycle.txt"},
    {"RootGivesTheFileBack", [](const Game& g) { g.make(kServer, 0775, kServer, kServer, 0640); },
     kRoot, "saved | new srv:srv 640 renamed | mapcycle.txt"},
    {"EditorsOwnFileInTheServersGroup",
     [](const Game& g) { g.make(kServer, 0775, kEditor, kServer, 0664); }, kEditorAccount,
     "saved | new editor:srv 664 renamed | mapcycle.txt"},
    // The editor's own file of a group he is not in, which he cannot give a new file.
    {"OwnFileOfAGroupTheEditorIsNotIn",
     [](const Game& g) { g.make(kServer, 0777, kEditor, kStranger, 0664); }, kEditorAccount,
     "saved | new editor:stranger 664 in place | mapcycle.txt"},
    // Another user's file in a sticky folder: the folder refuses the rename.
    {"StickyFolderAnotherUsersFile",
     [](const Game& g) { g.make(0, 01777, kServer, kServer, 0666); }, kEditorAccount,
     "saved | new srv:srv 666 in place | mapcycle.txt"},
    // A second name must show the new content too.
    {"SecondHardLink",
     [](const Game& g) {
         g.make(0, 0755, 0, 0, 0644);
         stdfs::create_hard_link(g.path, g.folder + "/backup.txt");
     },
     kRoot, "saved | new root:root 644 in place | backup.txt mapcycle.txt"},
    {"AttributesAndAnAccessList",
     [](const Game& g) {
         g.make(kServer, 0775, kServer, kServer, 0660);
         setAttribute(g.path, "user.origin", "host");
         setAttribute(g.path, "system.posix_acl_access", kFileAcl);
     },
     kRoot, "saved | new srv:srv 660 system.posix_acl_access user.origin renamed | mapcycle.txt"},
    // An access list the folder would give the new file, which the old one lacks.
    {"FolderDefaultAccessListNotOnTheFile",
     [](const Game& g) {
         g.make(0, 0755, 0, 0, 0644);
         setAttribute(g.folder, "system.posix_acl_default", kFolderDefaultAcl);
     },
     kRoot, "saved | new root:root 644 renamed | mapcycle.txt"},
    // Only the system may set security.* attributes.
    {"AnAttributeTheSaverMayNotSet",
     [](const Game& g) {
         g.make(kEditor, 0755, kEditor, kEditor, 0644);
         setAttribute(g.path, "security.rotaplan", "label");
     },
     kEditorAccount, "saved | new editor:editor 644 security.rotaplan in place | mapcycle.txt"},
    // A container's single-file bind mount.
    {"BindMountedFile",
     [](const Game& g) {
         g.make(kServer, 0775, 0, 0, 0644);
         const std::string host = g.top + "/host.txt";
         writeBytes(host, joinCycleText(kOldEntries));
         own(host, kServer, kServer, 0660);
         check(::mount(host.c_str(), g.path.c_str(), nullptr, MS_BIND, nullptr) == 0, "bind mount");
     },
     kRoot, "saved | new srv:srv 660 in place | mapcycle.txt", true},
    // A FUSE mount on which a change of owner seems to work but does nothing.
    {"FuseMountThatIgnoresChown",
     [](const Game& g) {
         const std::string real = g.top + "/real";
         Game{g.top, real, real + "/mapcycle.txt"}.make(kServer, 0775, kServer, kServer, 0660);
         stdfs::create_directory(g.folder);
         mountBindfs("--chown-ignore", real, g.folder);
     },
     kRoot, "saved | new srv:srv 660 in place | mapcycle.txt", true},
    {"FuseMount",
     [](const Game& g) {
         const std::string real = g.top + "/real";
         Game{g.top, real, real + "/mapcycle.txt"}.make(kServer, 0775, kServer, kServer, 0660);
         stdfs::create_directory(g.folder);
         mountBindfs("", real, g.folder);
     },
     kRoot, "saved | new srv:srv 660 renamed | mapcycle.txt", true},
};

std::string nameOf(unsigned id) {
    switch (id) {
    case 0:
        return "root";
    case kServer:
        return "srv";
    case kEditor:
        return "editor";
    case kStranger:
        return "stranger";
    default:
        return std::to_string(id);
    }
}

// Readies the case, saves as its account and describes the file, all in the calling process.
std::string saveAndDescribe(const OwnershipCase& c, const Game& game) {
    c.prepare(game);
    struct stat before {};
    check(::stat(game.path.c_str(), &before) == 0, "stat");
    auto save = [&] {
        EntryList cycle = testing::cycleOf(kNewEntries);
        try {
            testing::saveCycleFile(cycle, game.path);
        } catch (const AccessError& error) {
            return std::string(error.what());
        }
        return std::string("saved");
    };
    const std::string ended =
        c.saver.uid == 0 ? save() : testing::runAs(c.saver.uid, c.saver.gid, c.saver.groups, save);
    std::string state =
        ended + " | " +
        testing::savedFileState(game.folder, game.path, before.st_ino, nameContent, nameOf);
    if (c.mounts)
        ::umount2(game.folder.c_str(), MNT_DETACH);
    return state;
}

class ServerFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make files of other accounts";
        ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    }

    TempDir dir;
    Game game{dir.str(), dir.file("cstrike"), dir.file("cstrike") + "/mapcycle.txt"};
};

TEST(SaveOwnership, KeepsWhatTheServerSees) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of other accounts";
    for (const OwnershipCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
        const Game game{dir.str(), dir.file("cstrike"), dir.file("cstrike") + "/mapcycle.txt"};
        std::string result;
        try {
            if (!c.mounts) {
                result = saveAndDescribe(c, game);
            } else {
                result = testing::runInChild(
                    [] {
                        return ::unshare(CLONE_NEWNS) == 0 &&
                               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
                    },
                    [&] { return saveAndDescribe(c, game); }, "skip: no mount namespace here");
            }
        } catch (const std::exception& error) {
            result = std::string("throw: ") + error.what();
        }
        if (result.rfind("skip: ", 0) == 0 || result.rfind("throw: skip: ", 0) == 0)
            GTEST_SKIP() << result.substr(result.find("skip: ") + 6);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(ServerFolder, AttributesComeAlongByteForByte) {
    game.make(kServer, 0775, kServer, kServer, 0660);
    setAttribute(game.path, "user.origin", std::string("host\0\xff", 6));
    setAttribute(game.path, "system.posix_acl_access", kFileAcl);
    EntryList cycle = testing::cycleOf(kNewEntries);
    testing::saveCycleFile(cycle, game.path);
    EXPECT_EQ(testing::attributeOf(game.path, "user.origin"), std::string("host\0\xff", 6));
    EXPECT_EQ(testing::attributeOf(game.path, "system.posix_acl_access"), kFileAcl);
}

} // namespace
} // namespace rotaplan
