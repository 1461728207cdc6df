/*
 * Runs the FTP game-folder behaviour against several servers. The parameterised FtpServerTest
 * repeats each test on vsftpd, the TLS pyftpdlib server and the plain pyftpdlib server, while
 * VsftpdTest holds cases run only on vsftpd. Each test arranges files on the server's disk through
 * the fixture paths (folder_, cycleFile(), mapsFolder()), opens a GameFolder over FTP, and
 * compares what it reads, lists or saves with the disk. After saves, folderNames shows whether any
 * temporary or backup was left beside the rotation, and told() collects the notes a save gives.
 */
#include "cli/NetworkFolderAccess.h"
#include "core/folders/GameFiles.h"
#include "fs/AccessError.h"
#include "tests/ftp/FtpTestFixture.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LoginFolderGame.h"
#include "tests/support/ReplaceFileContract.h"
#include "tests/support/RunCliInProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan::testing {
namespace {

namespace stdfs = std::filesystem;

// Collects the regular files among the names the maps listing yields, sorted, so that a server's
// listing order and folders matching the mask do not affect the comparison.
std::vector<std::string> listed(GameFolder& folder) {
    std::vector<std::string> names;
    const auto listing = folder.listMaps(kMapMask);
    // next fills name and returns false at the end; isRegularFile refers to the entry next has
    // just given.
    for (std::string name; listing->next(name);) {
        if (listing->isRegularFile())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Hands the whole content to put in one piece and returns the stamp of the written file. expected
// is a stamp from a load, or nullptr where the test has none.
FileStamp save(GameFolder& folder, const std::string& content, const FileStamp* expected) {
    return folder.replaceCycleFile([&](const PutPiece& put) { return put(content); }, expected);
}

TEST_P(FtpServerTest, LoadScanAndSaveRoundTripByteForByte) {
    // CRLF, LF and the non-UTF-8 bytes 0xFF 0xFE must come back unchanged, so the transfer may not
    // alter line ends or bytes.
    const std::string old = "de_dust2\r\nde_aztec\n\xff\xfe bytes\n";
    writeBytes(cycleFile(), old);
    writeBytes(mapsFolder() + "/de_dust2.bsp", "map");
    // A name with spaces and a hash, a file that is no map, and a folder named like a map test
    // what the listing keeps: only the two .bsp files.
    writeBytes(mapsFolder() + "/de aztec #2.bsp", "");
    writeBytes(mapsFolder() + "/readme.txt", "");
    stdfs::create_directories(mapsFolder() + "/folder.bsp");

    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_TRUE(checkGameFolder(*folder) == FolderProblem::None);
    const LoadedCycleFile loaded = folder->readCycleFile();
    EXPECT_EQ(loaded.bytes, old);
    EXPECT_EQ(listed(*folder), (std::vector<std::string>{"de aztec #2.bsp", "de_dust2.bsp"}));

    // The first line is 10 bytes, and each of the 20000 lines adds 7 bytes plus its digits, which
    // gives 228900 bytes in all.
    std::string content = "de_dust2\r\n";
    for (int line = 0; line < 20000; ++line)
        content += "de_map" + std::to_string(line) + "\n";
    const FileStamp written = save(*folder, content, &loaded.stamp);
    EXPECT_TRUE(readBytes(cycleFile()) == content) << readBytes(cycleFile()).size() << " bytes";
    // Only the rotation and maps remain after the save, so any temporary used along the way is
    // gone.
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
    const LoadedCycleFile again = folder->readCycleFile();
    EXPECT_TRUE(again.bytes == content) << again.bytes.size() << " bytes";
    // The stamp a new read reports must equal the one replaceCycleFile returned, so a save against
    // it is not taken for a change.
    EXPECT_EQ(again.stamp, written);
}

TEST_P(FtpServerTest, ReplacesAnyFileOfTheFoldersOrMakesIt) {
    // The contract also writes into the maps folder, which must first be made writable for the
    // server's user.
    server_->makeWritableFolder(mapsFolder());
    expectFilesReplacedSafely(*open(), mapsFolder());
}

TEST_P(FtpServerTest, AFolderThatIsNoGameFolderIsToldApart) {
    // First, a file in place of maps gives NoMapsFolder. Then the rotation also becomes a folder
    // while maps stays a file, and the result is NoCycleFile, so that problem is reported when
    // both are wrong.
    stdfs::remove_all(mapsFolder());
    writeBytes(mapsFolder(), "");
    EXPECT_TRUE(checkGameFolder(*open()) == FolderProblem::NoMapsFolder);
    stdfs::remove(cycleFile());
    stdfs::create_directories(cycleFile());
    EXPECT_TRUE(checkGameFolder(*open()) == FolderProblem::NoCycleFile);
}

TEST_P(FtpServerTest, AFileChangedOnTheServerSinceTheLoadIsNotOverwritten) {
    // Each change is made on the server's disk after the load and before the save: new content,
    // only an older modification time, or removal.
    struct Change {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Change> changes = {
        {"other content", [](const std::string& file) { writeBytes(file, "de_nuke\n"); }},
        {"same size, another time",
         [](const std::string& file) {
             // Backdating by an hour keeps the size and bytes the same, so only the time can show
             // the change.
             stdfs::last_write_time(file, stdfs::last_write_time(file) - std::chrono::hours(1));
         }},
        {"removed", [](const std::string& file) { stdfs::remove(file); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        writeBytes(cycleFile(), "de_dust2\r\nde_aztec\n");
        const std::unique_ptr<GameFolder> folder = open();
        const LoadedCycleFile loaded = folder->readCycleFile();
        change.make(cycleFile());
        // The disk content after the change, or empty for a removed file, is what the refused save
        // must leave untouched.
        const std::string kept = stdfs::exists(cycleFile()) ? readBytes(cycleFile()) : "";
        EXPECT_THROW(save(*folder, "de_mine\n", &loaded.stamp), FileChanged);
        EXPECT_EQ(stdfs::exists(cycleFile()) ? readBytes(cycleFile()) : "", kept);
    }
}

TEST_P(FtpServerTest, TenThousandMapsAreListed) {
    for (int map = 0; map < 10000; ++map)
        writeBytes(mapsFolder() + "/de_map" + std::to_string(map) + ".bsp", "");
    // All 10000 created maps must come back as regular files.
    EXPECT_EQ(listed(*open()).size(), 10000u);
}

// What saves cut short left: an old temporary goes, a young one may still be written and stays,
// and a backup comes back when the file itself is missing.
TEST_P(FtpServerTest, TheNextLookDealsWithWhatAnEndedSaveLeft) {
    // The young temporary carries the current std::time in its name and must survive. The other
    // temporary and the backup carry 1000 in that place, far in the past.
    const std::string young =
        ".mapcycle.txt." + std::to_string(std::time(nullptr)) + "-youngYOUNG01.tmp";
    writeBytes(folder_ + "/.mapcycle.txt.1000-oldTemporary.tmp", "part");
    writeBytes(folder_ + "/" + young, "part");
    writeBytes(folder_ + "/.mapcycle.txt.1000-backupBACKUP.bak", "de_backup\n");
    // With the rotation removed, opening the folder restores it from the backup, and afterwards
    // only the young temporary stays beside it.
    stdfs::remove(cycleFile());

    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_TRUE(folder->hasCycleFile());
    EXPECT_EQ(readBytes(cycleFile()), "de_backup\n");
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{young, "mapcycle.txt", "maps"}));
}

TEST_P(FtpServerTest, CheckCommandFindsWhatItFindsInALocalCopy) {
    writeBytes(cycleFile(), "de_dust2\nde_missing\nDE_AZTEC\n\nde_dust2\n");
    writeBytes(mapsFolder() + "/de_dust2.bsp", "");
    writeBytes(mapsFolder() + "/de_aztec.bsp", "");
    writeBytes(mapsFolder() + "/de_unused.bsp", "");

    cli::NetworkFolderAccess folders(prompter_, {.sftp = {}, .ftp = options()});
    // The same check --unused runs on the local path and on the FTP address, over the same files.
    const ProgramOutcome local = runCli({"check", "--unused", folder_}, folders);
    const ProgramOutcome remote = runCli({"check", "--unused", address()}, folders);
    EXPECT_EQ(remote.exitCode, local.exitCode);
    std::string shown = remote.out;
    // Each occurrence of the address in the remote output is replaced by the local path, so the
    // two outputs can be compared byte for byte.
    for (std::size_t at = 0; (at = shown.find(address(), at)) != std::string::npos;)
        shown.replace(at, address().size(), folder_);
    EXPECT_EQ(shown, local.out);
    EXPECT_EQ(remote.err, "");
}

// pyftpdlib keeps the old mode with SITE CHMOD; vsftpd lets no anonymous user change one, and
// the save says so.
TEST_P(FtpServerTest, TheOldModeIsKeptOrTheLossSaid) {
    // The rotation gets mode 0640 before the save. Afterwards, either the mode is still 0640 and
    // nothing is told, or exactly one note names the mode that was lost.
    stdfs::permissions(cycleFile(), stdfs::perms(0640));
    const std::unique_ptr<GameFolder> folder = open();
    // Takes in the notes from opening, so the later told() holds only the save's.
    told();
    save(*folder, "de_mine\n", nullptr);
    const std::vector<std::string> notes = told();
    const auto mode = stdfs::status(cycleFile()).permissions() & stdfs::perms::all;
    if (mode == stdfs::perms(0640)) {
        EXPECT_EQ(notes, std::vector<std::string>{});
    } else {
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_TRUE(notes[0].starts_with(address() + "/mapcycle.txt: its mode 0640 could not be "
                                                     "kept"))
            << notes[0];
    }
}

TEST_P(FtpServerTest, AGameFolderInTheLoginFolderFindsTheFilesBesideIt) {
    // login() is placed before the host, and /~/ puts the game folder under the login folder.
    const std::string address =
        "ftp://" + server_->login() + "127.0.0.1:" + std::to_string(server_->port()) + "/~/cstrike";
    expectGameInLoginFolder(server_->servedFolder(), address,
                            [&] { return open(address, options()); });
}

// A read of a FIFO would hang the server until something wrote to it; the servers refuse to
// give its size, and nothing more is asked.
TEST_P(FtpServerTest, AFifoIsRefusedBeforeAnyRead) {
    // The rotation becomes a FIFO, and the read must fail with the open error for its path instead
    // of blocking.
    stdfs::remove(cycleFile());
    ASSERT_EQ(::mkfifo(cycleFile().c_str(), 0644), 0);
    // A server left waiting on it is set free at the end: a writer comes and goes.
    const struct Release {
        std::string fifo;
        // Opening the FIFO read-write with O_NONBLOCK returns at once and, as a writer, frees a
        // server blocked opening it for reading. It runs when the test's scope ends, including
        // after a failed assertion.
        ~Release() { ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK)); }
    } release{cycleFile()};
    const std::unique_ptr<GameFolder> folder = open();
    const std::string refused = thrownMessage([&] { folder->readCycleFile(); });
    EXPECT_TRUE(refused.starts_with("Cannot open file \"" + address() + "/mapcycle.txt\". "))
        << refused;
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpServerTest,
                         ::testing::Values(&vsftpd, &pyftpdlibTls, &pyftpdlibPlain),
                         [](const ::testing::TestParamInfo<FtpServer& (*)()>& server) {
                             // Names are chosen by index in the order of the Values list, so the
                             // two lists must change together.
                             return std::string(server.index == 0   ? "vsftpd"
                                                : server.index == 1 ? "pyftpdlibTls"
                                                                    : "pyftpdlibPlain");
                         });

class VsftpdTest : public FtpFolderFixture, public ::testing::Test {
protected:
    void SetUp() override {
        // prepare returns false when vsftpd cannot be used, and the test is then skipped with its
        // refusal.
        if (!prepare(vsftpd()))
            GTEST_SKIP() << "no FTP server for the test: " << vsftpd().refusal();
    }
};

// vsftpd lists a link as one, with what it names: the save writes through it, so that the link
// stays and the file it names gets the content, never the link's rwxrwxrwx.
TEST_F(VsftpdTest, ALinkedRotationIsWrittenThroughAndStaysALink) {
    // The shared folder lies beside the game folder and is reached by a relative link; its
    // rotation has mode 0604.
    const std::string shared = folder_ + "/../shared";
    server_->makeWritableFolder(shared);
    writeBytes(shared + "/mapcycle.txt", "de_shared\n");
    stdfs::permissions(shared + "/mapcycle.txt", stdfs::perms(0604));
    stdfs::remove(cycleFile());
    stdfs::create_symlink("../shared/mapcycle.txt", cycleFile());

    const std::unique_ptr<GameFolder> folder = open();
    const LoadedCycleFile loaded = folder->readCycleFile();
    EXPECT_EQ(loaded.bytes, "de_shared\n");
    told();
    const FileStamp written = save(*folder, "de_new\n", &loaded.stamp);
    // The link stays and its target gets the content. The target's mode must not become all bits,
    // as the link's own rwxrwxrwx would give.
    EXPECT_TRUE(stdfs::is_symlink(cycleFile()));
    EXPECT_EQ(readBytes(shared + "/mapcycle.txt"), "de_new\n");
    EXPECT_NE(stdfs::status(shared + "/mapcycle.txt").permissions() & stdfs::perms::all,
              stdfs::perms::all);
    // vsftpd lets no anonymous user change a mode: the file's own is the one said lost.
    const std::vector<std::string> notes = told();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].starts_with(address() + "/mapcycle.txt: its mode 0604 could not be kept"))
        << notes[0];
    // Neither folder holds leftovers, and a new read's stamp equals the save's.
    EXPECT_EQ(folderNames(shared), std::vector<std::string>{"mapcycle.txt"});
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
    EXPECT_EQ(folder->readCycleFile().stamp, written);
}

// A link to a path outside what the server shows: the save refuses, rather than put a file of
// its own in the link's place.
TEST_F(VsftpdTest, ALinkToAFileTheServerDoesNotShowIsNotReplaced) {
    // The link points to a file on the client side that the server does not serve, so the save
    // refuses and names the link's target.
    const std::string outside = client_.file("mapcycle.txt");
    writeBytes(outside, "de_outside\n");
    stdfs::remove(cycleFile());
    stdfs::create_symlink(outside, cycleFile());

    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_EQ(thrownMessage([&] { save(*folder, "de_new\n", nullptr); }),
              "Cannot create file \"" + address() + "/mapcycle.txt\". It is a link to \"" +
                  outside + "\", and the server shows no file by that path");
    // The link, its target and the folder must all be as before.
    ASSERT_TRUE(stdfs::is_symlink(cycleFile()));
    EXPECT_EQ(stdfs::read_symlink(cycleFile()), outside);
    EXPECT_EQ(readBytes(outside), "de_outside\n");
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
}

} // namespace
} // namespace rotaplan::testing
