// A remote game folder over loopback, against the suite's own OpenSSH server, beside OpenSSH's
// sftp doing the same in batch mode. Both sides connect and log in afresh each time: opening
// lists 10,000 maps and reads a 100,000-line rotation; saving writes it back. Then the open once
// more each, and the save, through a link adding 20 ms each way, for the round trips they take;
// and the read of the rotation from servers whose answers come short.

#include "bench/RatioReporter.h"
#include "bench/RemoteBenchFolder.h"
#include "remote/NetworkFolderOpener.h"
#include "tests/sftp/LatencyProxy.h"
#include "tests/sftp/ParamikoServer.h"
#include "tests/sftp/SshServer.h"
#include "tests/support/ScriptedPrompter.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using rotaplan::testing::ScriptedPrompter;
using rotaplan::testing::sshServer;
using rotaplan::testing::writeBytes;

constexpr int kRepetitions = 5;
constexpr std::chrono::milliseconds kLinkDelay{20};

struct Fixture {
    std::string folder;
    std::string address;
    std::string bytes;
    std::string sftpCommand; // sftp -b, its batch file and host to follow
    std::string openBatch;
    std::string saveBatch;

    Fixture() {
        if (!sshServer().refusal().empty())
            throw std::runtime_error(sshServer().refusal());
        folder = sshServer().serverFolder() + "/bench/cstrike";
        bytes = writeRemoteBenchFolder(folder);
        address = "sftp://testserver" + folder;
        const std::string ssh = sshServer().sshDirectory();
        const std::string local = sshServer().serverFolder() + "/bench/local.txt";
        writeBytes(local, bytes);
        openBatch = sshServer().serverFolder() + "/bench/open.batch";
        writeBytes(openBatch, "ls -1 " + folder + "/maps\nget " + folder + "/mapcycle.txt " +
                                  sshServer().serverFolder() + "/bench/got.txt\n");
        saveBatch = sshServer().serverFolder() + "/bench/save.batch";
        writeBytes(saveBatch, "put " + local + " " + folder + "/.mapcycle.txt.new\nrename " +
                                  folder + "/.mapcycle.txt.new " + folder + "/mapcycle.txt\n");
        sftpCommand = "sftp -q -F " + ssh + "/config -o UserKnownHostsFile=" + ssh +
                      "/known_hosts -o IdentityFile=" + ssh + "/id_ed25519 -o BatchMode=yes -b ";
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

rotaplan::sftp::SftpOptions options() {
    rotaplan::sftp::SftpOptions options;
    options.sshDirectory = sshServer().sshDirectory();
    return options;
}

bool sftpBatch(const std::string& batch, const std::string& host) {
    const std::string command = fixture().sftpCommand + batch + " " + host + " >/dev/null";
    return std::system(command.c_str()) == 0;
}

void runSftp(benchmark::State& state, const std::string& batch) {
    if (!sftpBatch(batch, "testserver"))
        state.SkipWithError("sftp failed");
}

// Connects, logs in, lists the maps and reads the rotation; false when any is missing.
bool openedWhole(const std::string& address) {
    ScriptedPrompter prompter;
    return listedAndReadWhole(
        *rotaplan::remote::networkFolderOpener(prompter, {.sftp = options(), .ftp = {}})
             ->open(address),
        fixture().bytes.size());
}

// Connects, logs in and writes the rotation back.
void saveRemoteFolder(const std::string& address) {
    ScriptedPrompter prompter;
    saveWhole(*rotaplan::remote::networkFolderOpener(prompter, {.sftp = options(), .ftp = {}})
                   ->open(address),
              fixture().bytes);
}

double secondsTaken(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Round trips counted two ways: the client's turns the proxy saw, and the time the delay added
// over a direct run, divided by one round trip of the link.
void printRoundTrips() {
    rotaplan::testing::LatencyProxy proxy(sshServer().port(), kLinkDelay);
    const std::string port = std::to_string(proxy.port());
    // The proxy's port is the server's too, under another name in known_hosts.
    const std::string known = sshServer().knownHostsLine();
    const std::string knownHosts = sshServer().sshDirectory() + "/known_hosts";
    writeBytes(knownHosts, rotaplan::testing::readBytes(knownHosts) + "[127.0.0.1]:" + port +
                               known.substr(known.find(' ')) + "\n");
    const std::string near = "testserver";
    const std::string far = "-P " + port + " root@127.0.0.1";
    const std::string address = "sftp://root@127.0.0.1:" + port + fixture().folder;
    const std::string& openBatch = fixture().openBatch;
    const std::string& saveBatch = fixture().saveBatch;
    const struct {
        const char* name;
        std::function<void()> direct, delayed;
    } sides[] = {
        {"Open: Rotaplan", [&] { openedWhole(fixture().address); }, [&] { openedWhole(address); }},
        {"Open: sftp -b (ls -1 maps, get)", [&] { sftpBatch(openBatch, near); },
         [&] { sftpBatch(openBatch, far); }},
        {"Save: Rotaplan", [&] { saveRemoteFolder(fixture().address); },
         [&] { saveRemoteFolder(address); }},
        {"Save: sftp -b (put, rename)", [&] { sftpBatch(saveBatch, near); },
         [&] { sftpBatch(saveBatch, far); }},
    };
    const double roundTrip = 2 * std::chrono::duration<double>(kLinkDelay).count();
    std::printf("\nRound trips through a link adding %d ms each way (the open's: Rotaplan's "
                "<= sftp's):\n",
                static_cast<int>(kLinkDelay.count()));
    std::printf("%-40s %6s %12s %10s\n", "", "turns", "added time", "/ 40 ms");
    for (const auto& side : sides) {
        const double direct = secondsTaken(side.direct);
        proxy.takeTurns();
        const double delayed = secondsTaken(side.delayed);
        const int turns = proxy.takeTurns();
        std::printf("%-40s %6d %10.2f s %10.0f\n", side.name, turns, delayed - direct,
                    (delayed - direct) / roundTrip);
    }
}

// The rotation read from paramiko servers that answer each read with at most so many bytes,
// through the same link: the round trips short answers cost.
void printShortAnswerRoundTrips() {
    std::printf("\nRound trips of the read of the rotation (%zu bytes), answers at most:\n",
                fixture().bytes.size());
    for (const std::size_t cap : {std::size_t{0}, std::size_t{32768}, std::size_t{4096}}) {
        const rotaplan::testing::ParamikoServer server({.readCap = cap});
        if (!server.refusal().empty()) {
            std::printf("skipped: %s\n", server.refusal().c_str());
            return;
        }
        rotaplan::testing::LatencyProxy proxy(server.port(), kLinkDelay);
        rotaplan::sftp::SftpOptions with;
        with.sshDirectory = server.sshDirectory();
        with.acceptNewHostKey = true;
        ScriptedPrompter prompter;
        const std::string address =
            "sftp://root@127.0.0.1:" + std::to_string(proxy.port()) + fixture().folder;
        const std::unique_ptr<rotaplan::GameFolder> folder =
            rotaplan::remote::networkFolderOpener(prompter, {.sftp = with, .ftp = {}})
                ->open(address);
        proxy.takeTurns();
        const bool whole = folder->readCycleFile().bytes == fixture().bytes;
        std::printf("%-40s %6d turns%s\n",
                    cap == 0 ? "as many bytes as asked for (64 KiB)"
                             : (std::to_string(cap) + " bytes").c_str(),
                    proxy.takeTurns(), whole ? "" : " (not read whole!)");
    }
}

void BM_OpenRemoteFolder(benchmark::State& state) {
    for (auto _ : state) {
        if (!openedWhole(fixture().address))
            state.SkipWithError("wrong folder");
    }
}
BENCHMARK(BM_OpenRemoteFolder)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_SftpBatchOpen(benchmark::State& state) {
    for (auto _ : state)
        runSftp(state, fixture().openBatch);
}
BENCHMARK(BM_SftpBatchOpen)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_SaveRemoteFolder(benchmark::State& state) {
    for (auto _ : state)
        saveRemoteFolder(fixture().address);
}
BENCHMARK(BM_SaveRemoteFolder)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_SftpPutAndRename(benchmark::State& state) {
    for (auto _ : state)
        runSftp(state, fixture().saveBatch);
}
BENCHMARK(BM_SftpPutAndRename)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        fixture();
    } catch (const std::exception& error) {
        std::printf("skipped: no SSH server: %s\n", error.what());
        return 0;
    }
    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nBest repetition of each, measured against its anchor:\n");
    reporter.printRatio("Open (10,000 maps + 100,000 lines) / sftp -b ls -1 + get",
                        "BM_OpenRemoteFolder", "BM_SftpBatchOpen", "target <= 1.2x");
    reporter.printRatio("Save 100,000 lines / sftp -b put + rename", "BM_SaveRemoteFolder",
                        "BM_SftpPutAndRename", "target <= 1.5x");
    printRoundTrips();
    printShortAnswerRoundTrips();
    benchmark::Shutdown();
    return 0;
}
