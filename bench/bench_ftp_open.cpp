// A remote game folder over FTP with TLS on loopback, against the FTP tests' vsftpd, beside the
// curl command doing the same transfers on one connection. Both sides connect and log in afresh
// each time: opening lists 10,000 maps and reads a 100,000-line rotation; saving writes it back.

#include "bench/RatioReporter.h"
#include "bench/RemoteBenchFolder.h"
#include "remote/NetworkFolderOpener.h"
#include "tests/ftp/FtpServers.h"
#include "tests/support/ScriptedPrompter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using rotaplan::testing::ScriptedPrompter;
using rotaplan::testing::testCertificate;
using rotaplan::testing::vsftpd;
using rotaplan::testing::writeBytes;

// Each benchmark runs five times; the shared reporter keeps the best repetition of each side.
constexpr int kRepetitions = 5;

// Built once, on the first call to fixture(); a refused server throws, and main turns that into a
// skip.
struct Fixture {
    std::string address;
    std::string bytes;
    std::string openCommand;
    std::string saveCommand;

    Fixture() {
        if (!vsftpd().refusal().empty())
            throw std::runtime_error(vsftpd().refusal());
        // The served tree gets 10,000 empty maps and the rotation; bytes holds the rotation, both
        // to check reads and as the save's content.
        const std::string folder = vsftpd().servedFolder() + "/bench/cstrike";
        vsftpd().makeWritableFolder(folder);
        bytes = writeRemoteBenchFolder(folder);
        const std::string server = "ftp://127.0.0.1:" + std::to_string(vsftpd().port());
        address = server + "/bench/cstrike";
        // A copy of the rotation beside the game folder, uploaded by curl so that it sends the
        // same bytes the save writes.
        const std::string local = vsftpd().servedFolder() + "/bench/local.txt";
        writeBytes(local, bytes);
        // TLS is required and capped at 1.2, verified against the test certificate; nocwd gives
        // curl each path whole rather than changing into each directory.
        const std::string curl = "curl -sS --ssl-reqd --tls-max 1.2 --cacert '" +
                                 testCertificate().certificate + "' --ftp-method nocwd ";
        // Both URLs go in one curl command so the two transfers share one connection; the trailing
        // slash on maps/ makes curl list that folder.
        openCommand = curl + "'" + address + "/maps/' -o /dev/null '" + address +
                      "/mapcycle.txt' -o /dev/null";
        // The upload goes to .mapcycle.txt.new, then the -Q commands prefixed with "-" rename it
        // over mapcycle.txt after the transfer; their absolute paths must match the folder written
        // under the served root.
        saveCommand = curl + "-T '" + local + "' '" + address + "/.mapcycle.txt.new' -Q " +
                      "'-RNFR /bench/cstrike/.mapcycle.txt.new' -Q " +
                      "'-RNTO /bench/cstrike/mapcycle.txt'";
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The FTP authorities file points at the test certificate so that the TLS check accepts the
// loopback server.
rotaplan::remote::NetworkOptions options() {
    rotaplan::remote::NetworkOptions options;
    options.ftp.authoritiesFile = testCertificate().certificate;
    return options;
}

// A nonzero status from the shell marks the benchmark with an error.
void runCurl(benchmark::State& state, const std::string& command) {
    if (std::system(command.c_str()) != 0)
        state.SkipWithError("curl failed");
}

void BM_OpenFtpFolder(benchmark::State& state) {
    ScriptedPrompter prompter;
    const auto opener = rotaplan::remote::networkFolderOpener(prompter, options());
    // The opener is made once; each iteration opens the address afresh, then lists the maps and
    // reads the whole rotation.
    for (auto _ : state) {
        if (!listedAndReadWhole(*opener->open(fixture().address), fixture().bytes.size()))
            state.SkipWithError("wrong folder");
    }
}
BENCHMARK(BM_OpenFtpFolder)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_CurlListAndGet(benchmark::State& state) {
    for (auto _ : state)
        runCurl(state, fixture().openCommand);
}
BENCHMARK(BM_CurlListAndGet)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_SaveFtpFolder(benchmark::State& state) {
    ScriptedPrompter prompter;
    const auto opener = rotaplan::remote::networkFolderOpener(prompter, options());
    // The opened folder is a temporary, so each save also connects and logs in anew; its outcome
    // is not checked.
    for (auto _ : state)
        saveWhole(*opener->open(fixture().address), fixture().bytes);
}
BENCHMARK(BM_SaveFtpFolder)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_CurlPutAndRename(benchmark::State& state) {
    for (auto _ : state)
        runCurl(state, fixture().saveCommand);
}
BENCHMARK(BM_CurlPutAndRename)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        // Built before any run, so a missing server skips the whole program with status 0 instead
        // of throwing inside a benchmark.
        fixture();
    } catch (const std::exception& error) {
        std::printf("skipped: no FTP server: %s\n", error.what());
        return 0;
    }
    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nBest repetition of each, measured against its anchor:\n");
    // These benchmarks do not use real time, so their names carry no suffix; the ratio is on the
    // default wall clock.
    reporter.printRatio("Open (10,000 maps + 100,000 lines) / curl list + get", "BM_OpenFtpFolder",
                        "BM_CurlListAndGet", "target <= 1.2x");
    reporter.printRatio("Save 100,000 lines / curl upload + rename", "BM_SaveFtpFolder",
                        "BM_CurlPutAndRename", "target <= 1.5x");
    benchmark::Shutdown();
    return 0;
}
