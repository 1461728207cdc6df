// `rotaplan check --lines-only` on a game folder of 100,000 maps and a 1,000,000-line rotation,
// beside the core's own load of that rotation plus its scan of those maps, as the window does
// them. The map files' pass has its own measure in bench_map_check.

#include "bench/BenchFolder.h"
#include "bench/RatioReporter.h"
#include "bench/TerminalRuns.h"
#include "core/editor/CycleList.h"
#include "core/editor/EntryList.h"
#include "core/editor/MapCatalog.h"
#include "core/folders/GameFiles.h"
#include "core/folders/LocalGameFolder.h"
#include "core/text/Collation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using rotaplan::EntryList;

constexpr int kMaps = 100'000;
constexpr int kLines = 1'000'000;
constexpr int kRepetitions = 5;

// A game folder, made once per process in a temporary folder and removed at exit. One line in
// a hundred holds something the check reports (other letter case, a .bsp suffix, a name of no
// map) or reads past (blanks in front).
struct Fixture {
    std::filesystem::path root;
    std::string gameFolder;

    Fixture() {
        root = makeBenchFolder();
        gameFolder = (root / "cstrike").string();
        std::filesystem::create_directories(root / "cstrike" / "maps");
        std::vector<std::string> names;
        for (int i = 0; i < kMaps; ++i) {
            names.push_back((i % 3 == 0 ? "De_Map_" : "de_map_") + std::to_string(i));
            const std::string file = rotaplan::scanFolderPath(gameFolder) + names.back() + ".bsp";
            int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                throw std::runtime_error("cannot create a map file");
            ::close(fd);
        }
        std::mt19937 random(2024);
        std::string cycle;
        for (int i = 0; i < kLines; ++i) {
            std::string line = names[random() % names.size()];
            switch (random() % 400) {
            case 0:
                line = rotaplan::fs::lowerAscii(line);
                break;
            case 1:
                line += ".bsp";
                break;
            case 2:
                line = " " + line;
                break;
            case 3:
                line = "gone_" + line;
                break;
            }
            cycle.append(line).append("\r\n");
        }
        std::ofstream(rotaplan::cycleFilePath(gameFolder), std::ios::binary) << cycle;
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture* fixture = nullptr;

void check(benchmark::State& state, std::vector<std::string> args) {
    args.insert(args.begin(), "check");
    args.push_back(fixture->gameFolder);
    rotaplan::bench::runTerminal(state, args, 1);
}

// Anchor: the start-up's load of the cycle list and rescan of the available-maps list.
void loadAndScan(benchmark::State& state) {
    const rotaplan::Collation collation = rotaplan::Collation::userLocale();
    for (auto _ : state) {
        EntryList cycle;
        EntryList maps({.sorted = true, .multiSelect = true}, collation);
        rotaplan::MapCatalog catalog(maps);
        rotaplan::LocalGameFolder folder(fixture->gameFolder);
        rotaplan::loadCycleList(cycle, folder);
        catalog.rescan(folder.listMaps(rotaplan::kMapMask));
        benchmark::DoNotOptimize(cycle.count() + maps.count());
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture made;
    fixture = &made;
    std::printf("game folder: %d maps, a rotation of %d lines\n", kMaps, kLines);

    for (auto* b :
         {benchmark::RegisterBenchmark("Check", check, std::vector<std::string>{"--lines-only"}),
          benchmark::RegisterBenchmark("Check --unused", check,
                                       std::vector<std::string>{"--lines-only", "--unused"}),
          benchmark::RegisterBenchmark("LoadAndScan", loadAndScan)})
        b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nBest repetition of each, measured against its anchor:\n");
    using rotaplan::bench::Clock;
    reporter.printRatio("check / load + scan", "Check", "LoadAndScan", "target <= 1.5x",
                        Clock::Cpu);
    reporter.printRatio("check --unused / load + scan", "Check --unused", "LoadAndScan",
                        "for reference", Clock::Cpu);
    benchmark::Shutdown();
    return 0;
}
