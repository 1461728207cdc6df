// The download mirror check over 1,000 files against the HTTP tests' web server on loopback,
// beside curl asking the same HEAD requests in parallel (--parallel) with as many in flight.

#include "bench/RatioReporter.h"
#include "remote/http/DownloadUrl.h"
#include "remote/http/MirrorCheck.h"
#include "tests/http/WebServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rotaplan::http::MirrorFile;
using rotaplan::testing::WebServer;

constexpr int kFiles = 1'000;
// Nine repetitions per side; the reporter compares the best one of each.
constexpr int kRepetitions = 9;

struct Fixture {
    WebServer server{{}};
    std::string base;
    std::vector<MirrorFile> files;
    rotaplan::http::MirrorOptions options;
    std::string curlCommand;

    Fixture() {
        if (!server.refusal().empty())
            throw std::runtime_error(server.refusal());
        base = server.origin() + "/cstrike/";
        std::string urls;
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = "maps/de_map" + std::to_string(i) + ".bsp";
            // Sizes cycle through 0 to 96 bytes, e.g. file 100 gets 3; every multiple of 97 is an
            // empty file.
            const auto size = static_cast<std::size_t>(i % 97);
            server.serve("cstrike/" + path, size);
            files.push_back({path, size});
            // One url/output pair per file in curl's config syntax, built with the same
            // downloadUrl as the check so both ask for identical paths.
            urls += "url = \"" + rotaplan::http::downloadUrl(base, path) +
                    "\"\noutput = \"/dev/null\"\n";
        }
        // The config is written outside the served folder.
        const std::string config = server.servedFolder() + "/../curl-urls";
        rotaplan::testing::writeBytes(config, urls);
        // --parallel-max takes options.inFlight and the same user agent, so curl keeps as many
        // requests in flight as the check.
        curlCommand = "curl -sS --no-progress-meter --head --parallel --parallel-max " +
                      std::to_string(options.inFlight) + " --user-agent '" + options.userAgent +
                      "' --config '" + config + "'";
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_CheckMirror(benchmark::State& state) {
    for (auto _ : state) {
        const auto report =
            rotaplan::http::checkMirror(fixture().base, fixture().files, fixture().options);
        // Every file is served at its listed size, so any finding or an unreachable mirror marks
        // an error.
        if (report.unreachable || !report.findings.empty())
            state.SkipWithError("the mirror should hold every file");
    }
}
// UseRealTime ranks iterations by wall time, since the work waits on the network; it also appends
// /real_time to the run's name.
BENCHMARK(BM_CheckMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);

void BM_CurlParallelHead(benchmark::State& state) {
    for (auto _ : state) {
        if (std::system(fixture().curlCommand.c_str()) != 0)
            state.SkipWithError("curl failed");
    }
}
BENCHMARK(BM_CurlParallelHead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        fixture();
    } catch (const std::exception& error) {
        std::printf("skipped: no web server: %s\n", error.what());
        return 0;
    }
    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nBest repetition of each, measured against its anchor:\n");
    // The names carry the /real_time suffix that UseRealTime added at registration.
    reporter.printRatio("Mirror check of 1,000 files / curl --parallel HEAD",
                        "BM_CheckMirror/real_time", "BM_CurlParallelHead/real_time",
                        "target <= 1.2x");
    benchmark::Shutdown();
    return 0;
}
