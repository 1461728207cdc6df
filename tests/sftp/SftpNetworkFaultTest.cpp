/*
 * Drives an SFTP game folder through a TcpProxy that can cut the link after a count of client
 * bytes or stop passing traffic, then checks what each fault leaves on the server. An upload cut
 * part-way must leave the old file, both when the save goes through a separate file and when a
 * user who may only write mapcycle.txt forces a write in place that is then undone. A stalled
 * proxy must turn a read or a connect into an error within the stall limit. A cancel from another
 * thread must end a stalled call, and a folder cancelled between calls must still connect again.
 */
#include "tests/sftp/SftpTestFixture.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/TcpProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace rotaplan::testing {
namespace {

// The host and port are the proxy's, so every byte of the session passes through it, while the
// folder path is still the one on the server.
std::string throughProxy(const std::string& folder, const TcpProxy& proxy) {
    return "sftp://root@127.0.0.1:" + std::to_string(proxy.port()) + folder;
}

TEST_F(SftpTest, ConnectionCutDuringTheUploadLeavesTheOldContent) {
    TcpProxy proxy(sshServer().port());
    SftpOptions with = options();
    with.acceptNewHostKey = true;
    const std::unique_ptr<GameFolder> folder = open(throughProxy(folder_, proxy), with);
    const LoadedCycleFile loaded = folder->readCycleFile();
    const std::string old = loaded.bytes;

    // The content is four times the cut's byte count, so the link is lost before the whole content
    // has crossed it.
    proxy.cutAfterClientBytes(100 * 1024);
    const std::string content(400 * 1024, 'x');
    const std::string refused = thrownMessage([&] {
        folder->replaceCycleFile([&](const PutPiece& put) { return put(content); }, &loaded.stamp);
    });
    // The message repeats the address as it was given, the proxy's port included, before the
    // cause.
    EXPECT_TRUE(refused.starts_with("Cannot write file \"" + throughProxy(folder_, proxy) +
                                    "/mapcycle.txt\". Connection lost"))
        << refused;
    // The file is read straight from disk, not over SFTP, so the check does not need the
    // connection that was cut.
    EXPECT_EQ(readBytes(cycleFile()), old);
}

TEST_F(SftpTest, ConnectionCutDuringAWriteInPlacePutsTheOldContentBack) {
    // This user cannot make a file beside mapcycle.txt, so the save has to write into the file
    // itself.
    const std::optional<std::string> user = userWhoCanOnlyWriteTheFile();
    if (!user)
        GTEST_SKIP() << "cannot make a user with a password (useradd, chpasswd)";
    TempDir client;
    // The client folder holds no key, so the login can only go through the password that the
    // prompter answers.
    SftpOptions with = keylessOptions(client);
    with.acceptNewHostKey = true;
    TcpProxy proxy(sshServer().port());
    const std::string where =
        "sftp://" + *user + "@127.0.0.1:" + std::to_string(proxy.port()) + folder_;
    // Two answers are queued for the password prompts the login may make.
    prompter_.answers = {kTestPassword, kTestPassword};
    const std::unique_ptr<GameFolder> folder = open(where, with);
    const LoadedCycleFile loaded = folder->readCycleFile();

    proxy.cutAfterClientBytes(100 * 1024);
    const std::string content(400 * 1024, 'x');
    const std::string refused = thrownMessage([&] {
        folder->replaceCycleFile([&](const PutPiece& put) { return put(content); }, &loaded.stamp);
    });
    // Only the message's end is checked; it says the in-place write was undone, and the disk check
    // below confirms it.
    EXPECT_TRUE(refused.ends_with("; the old content was put back")) << refused;
    EXPECT_EQ(readBytes(cycleFile()), loaded.bytes);
}

TEST_F(SftpTest, StalledServerGivesAnErrorWithinTheLimit) {
    TcpProxy proxy(sshServer().port());
    SftpOptions with = options();
    with.acceptNewHostKey = true;
    // options() sets 10 s; lowering the limit to 1.5 s and requiring the failure within 5 s shows
    // that the lowered limit is what ended the read.
    with.stallLimit = std::chrono::milliseconds(1500);
    const std::unique_ptr<GameFolder> folder = open(throughProxy(folder_, proxy), with);

    proxy.stall();
    const auto start = std::chrono::steady_clock::now();
    const std::string refused = thrownMessage([&] { folder->readCycleFile(); });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(5000));
    EXPECT_TRUE(refused.ends_with("The server did not answer for 1.5 s")) << refused;

    // A server that never answers the connection is given up as well.
    TcpProxy silent(sshServer().port());
    // This proxy stalls before any connection is made, so the SSH handshake gets no answer and the
    // same limit has to end the open.
    silent.stall();
    const auto again = std::chrono::steady_clock::now();
    const std::string unanswered =
        thrownMessage([&] { open(throughProxy(folder_, silent), with); });
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(5000));
    EXPECT_TRUE(unanswered.starts_with(throughProxy(folder_, silent) + ": cannot connect: "))
        << unanswered;
}

TEST_F(SftpTest, CancelFromAnotherThreadEndsAStalledCallAndTheFolderConnectsAgain) {
    TcpProxy proxy(sshServer().port());
    SftpOptions with = options();
    with.acceptNewHostKey = true;
    const std::unique_ptr<GameFolder> stalled = open(throughProxy(folder_, proxy), with);
    proxy.stall();
    // The read runs on its own thread and blocks on the stalled proxy; the message it throws
    // becomes the future's value.
    std::future<std::string> call = std::async(
        std::launch::async, [&] { return thrownMessage([&] { stalled->readCycleFile(); }); });
    // The pause lets the read reach its stalled wait before cancel is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stalled->cancel();
    // Well before the 20 s stall limit.
    ASSERT_EQ(call.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // A non-empty message shows that the read threw rather than returned.
    EXPECT_FALSE(call.get().empty());

    // A cancel between calls costs the connection, not the folder.
    const std::unique_ptr<GameFolder> folder = open(address(), with);
    folder->cancel();
    // These are the bytes SetUp wrote, CRLF included, so the read after the cancel reached the
    // server's file.
    EXPECT_EQ(folder->readCycleFile().bytes, "de_dust2\r\nde_aztec\n");
}

} // namespace
} // namespace rotaplan::testing
