// The check's map pass over a rotation naming 1,000 maps of 4 MB each with 40 KB entity lumps,
// beside reading just the header and the entities, textures and models lumps of each with pread;
// a count of the files the pass opens that the rotation doesn't name, which must stay 0, and of
// the files it opens beyond the maps (the first bytes of each WAD, model and sprite, once); and
// the peak memory of the pass over one map whose entity lump is 300 MB of empty strings, and over
// one whose lump is just under the largest a server holds.

#include "bench/BenchFolder.h"
#include "bench/PreadMapLumps.h"
#include "bench/RatioReporter.h"
#include "core/folders/LocalGameFolder.h"
#include "core/maps/MapFileCheck.h"
#include "core/rotation/MapIndex.h"
#include "tests/support/MapFileWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kNamedMaps = 1'000;
constexpr int kOtherMaps = 1'000;
constexpr std::size_t kMapSize = 4 * 1024 * 1024;
constexpr std::size_t kEntityBytes = 40 * 1024;
constexpr int kRepetitions = 5;

std::string mapName(int i) {
    return (i < kNamedMaps ? "de_map_" : "cs_other_") + std::to_string(i);
}

// Entities as a compiler writes them, naming a few models, sprites and sounds the folder has.
std::string entityText() {
    std::string text =
        "{\n\"classname\" \"worldspawn\"\n\"wad\" "
        "\"\\\\sierra\\\\half-life\\\\valve\\\\halflife.wad;\\\\cstrike\\\\cstrike.wad\"\n"
        "\"skyname\" \"night\"\n\"mapversion\" \"220\"\n}\n";
    const char* classes[] = {"cycler", "env_sprite", "ambient_generic", "func_wall"};
    const char* named[] = {"\"model\" \"models/tree.mdl\"", "\"model\" \"sprites/glow.spr\"",
                           "\"message\" \"ambience/wind.wav\"", "\"model\" \"*12\""};
    for (int i = 0; text.size() < kEntityBytes - 200; ++i) {
        text += "{\n\"origin\" \"" + std::to_string(i * 16) +
                " -512 64\"\n\"angles\" \"0 90 0\"\n"
                "\"classname\" \"" +
                classes[i % 4] + "\"\n" + named[i % 4] + "\n\"targetname\" \"thing" +
                std::to_string(i) + "\"\n}\n";
    }
    return text;
}

struct Fixture {
    std::filesystem::path root;
    std::string gameFolder;
    std::string cycle;
    rotaplan::MapsFolder maps;
    // A check before a map change finds the maps on the disk, not in the cache: the cold runs
    // drop the named ones.
    std::vector<std::string> namedMapPaths;

    Fixture() {
        root = makeBenchFolder();
        gameFolder = (root / "cstrike").string();
        for (const char* folder : {"cstrike/maps", "cstrike/models", "cstrike/sprites",
                                   "cstrike/sound/ambience", "cstrike/gfx/env", "valve"})
            std::filesystem::create_directories(root / folder);
        namespace testing = rotaplan::testing;
        for (const auto& [file, bytes] : std::initializer_list<std::pair<const char*, std::string>>{
                 {"cstrike/models/tree.mdl", testing::modelBytes()},
                 {"cstrike/sprites/glow.spr", testing::spriteBytes()},
                 {"cstrike/sound/ambience/wind.wav", "x"},
                 {"valve/halflife.wad", testing::wadBytes()},
                 {"cstrike/cstrike.wad", testing::wadBytes()},
                 {"cstrike/gfx/env/nightbk.tga", "x"},
                 {"cstrike/gfx/env/nightdn.tga", "x"},
                 {"cstrike/gfx/env/nightft.tga", "x"},
                 {"cstrike/gfx/env/nightlf.tga", "x"},
                 {"cstrike/gfx/env/nightrt.tga", "x"},
                 {"cstrike/gfx/env/nightup.tga", "x"}})
            writeSparseFile((root / file).string(), bytes, 0);
        rotaplan::testing::MapDescription map;
        map.entities = entityText();
        for (int i = 0; i < 24; ++i)
            map.textures.push_back({"tex" + std::to_string(i), 64, 64, true, false});
        map.models = 40;
        const std::string bytes = rotaplan::testing::mapFileBytes(map);
        for (int i = 0; i < kNamedMaps + kOtherMaps; ++i) {
            writeSparseFile(rotaplan::scanFolderPath(gameFolder) + mapName(i) + ".bsp", bytes,
                            kMapSize);
            maps.names.push_back(mapName(i));
            if (i < kNamedMaps) {
                cycle += mapName(i) + "\r\n";
                namedMapPaths.push_back(rotaplan::scanFolderPath(gameFolder) + mapName(i) + ".bsp");
            }
        }
        // Written out, so that dropping them from the cache drops every page.
        ::sync();
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture* fixture = nullptr;

// The local folder, counting the files opened that are not maps the rotation names, and those
// that are not maps at all.
class CountingFolder : public rotaplan::LocalGameFolder {
public:
    using LocalGameFolder::LocalGameFolder;
    std::unique_ptr<rotaplan::FileRanges> openFile(const std::string& path) override {
        if (path.find("/maps/cs_other_") != std::string::npos)
            ++unnamedOpened;
        if (path.find("/maps/") == std::string::npos)
            ++othersOpened;
        return LocalGameFolder::openFile(path);
    }
    int unnamedOpened = 0;
    int othersOpened = 0;
};

void mapPass(benchmark::State& state, bool cold) {
    CountingFolder folder(fixture->gameFolder);
    const rotaplan::CheckPasses passes{&rotaplan::mapFilesPass()};
    std::size_t findings = 0;
    for (auto _ : state) {
        dropBeforeColdRun(state, cold, fixture->namedMapPaths);
        const rotaplan::RotationReport report =
            rotaplan::checkRotation(fixture->cycle, fixture->maps, passes, "mapcycle.txt", &folder);
        findings = report.findings.size();
        benchmark::DoNotOptimize(findings);
    }
    if (findings != 0)
        state.SkipWithError("the maps should check clean");
    state.counters["unnamed maps opened"] = folder.unnamedOpened;
    state.counters["other files opened per pass"] =
        static_cast<double>(folder.othersOpened) / static_cast<double>(state.iterations());
}

// Anchor: the header and the three lumps of each named map, with nothing done with them.
void preadLumps(benchmark::State& state, bool cold) {
    std::vector<char> buffer;
    for (auto _ : state) {
        dropBeforeColdRun(state, cold, fixture->namedMapPaths);
        for (const std::string& path : fixture->namedMapPaths) {
            if (!preadMapLumps(path, {0, 2, 14}, buffer))
                state.SkipWithError("cannot read a map");
            benchmark::DoNotOptimize(buffer.data());
        }
    }
}

// A map whose entity lump is `lumpBytes` of empty strings in one world entity, written a
// megabyte at a time.
void writeLargeMap(const std::string& path, std::size_t lumpBytes) {
    std::string header(124, '\0');
    const std::uint32_t models = 124 + static_cast<std::uint32_t>(lumpBytes);
    rotaplan::testing::putLittleEndian32(header, 0, 30);
    for (std::size_t lump = 0; lump < 15; ++lump)
        rotaplan::testing::putLittleEndian32(header, 4 + 8 * lump, lump == 14 ? models : 124);
    rotaplan::testing::putLittleEndian32(header, 8, static_cast<std::uint32_t>(lumpBytes));
    rotaplan::testing::putLittleEndian32(header, 8 + 8 * 14, 64);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    std::string text = "{\"classname\" \"worldspawn\"\n";
    std::fwrite(header.data(), 1, header.size(), file);
    const std::string end = "}\n";
    for (std::size_t written = 0; written < lumpBytes - end.size() - 1;) {
        while (text.size() < (1 << 20))
            text += "\"\" \"\"\n";
        text.resize(std::min(text.size(), lumpBytes - end.size() - 1 - written));
        std::fwrite(text.data(), 1, text.size(), file);
        written += text.size();
        text.clear();
    }
    std::fwrite(end.c_str(), 1, end.size() + 1, file);
    std::fwrite(std::string(64, '\0').data(), 1, 64, file);
    std::fclose(file);
}

// The peak resident memory, in MB, of a child process that runs the map pass over a folder
// holding only a map with an entity lump of `lumpBytes`.
long peakMemoryOfOneMap(std::size_t lumpBytes) {
    const std::filesystem::path root = makeBenchFolder();
    std::filesystem::create_directories(root / "cstrike" / "maps");
    writeLargeMap((root / "cstrike" / "maps" / "de_large.bsp").string(), lumpBytes);
    const pid_t child = ::fork();
    if (child == 0) {
        rotaplan::LocalGameFolder folder((root / "cstrike").string());
        const rotaplan::MapsFolder maps{{"de_large"}};
        const rotaplan::RotationReport report = rotaplan::checkRotation(
            "de_large\n", maps, {&rotaplan::mapFilesPass()}, "mapcycle.txt", &folder);
        benchmark::DoNotOptimize(report.findings.data());
        std::_Exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    std::filesystem::remove_all(root);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture made;
    fixture = &made;
    std::printf("a rotation of %d maps of %zu MB with %zu KB entity lumps; %d maps it doesn't "
                "name\n",
                kNamedMaps, kMapSize >> 20, kEntityBytes >> 10, kOtherMaps);

    for (auto* b : {benchmark::RegisterBenchmark("MapPass", mapPass, false),
                    benchmark::RegisterBenchmark("PreadLumps", preadLumps, false),
                    benchmark::RegisterBenchmark("MapPass/cold", mapPass, true),
                    benchmark::RegisterBenchmark("PreadLumps/cold", preadLumps, true)})
        b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nBest repetition of each, measured against its anchor:\n");
    reporter.printRatio("map pass / pread of the header and three lumps, maps on the disk",
                        "MapPass/cold", "PreadLumps/cold", "target <= 1.5x");
    reporter.printRatio("map pass / pread of the header and three lumps, maps in the cache",
                        "MapPass", "PreadLumps", "for reference: parsing the entities shows");
    std::printf("\nPeak memory of the pass over one map (a child process; target < 200 MB):\n");
    for (const std::size_t megabytes : {std::size_t{300}, std::size_t{127}})
        std::printf("  an entity lump of %3zu MB of empty strings: %ld MB\n", megabytes,
                    peakMemoryOfOneMap(megabytes << 20));
    benchmark::Shutdown();
    return 0;
}
