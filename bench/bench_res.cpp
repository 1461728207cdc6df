// `res` over a rotation of 1,000 maps of 4 MB (20 KB entity lumps naming WADs, a sky, sounds
// and models, a detail texture list beside each), beside reading just the header and the
// entities, textures and models lumps of each with pread: the lumps the list is worked out from.

#include "bench/BenchFolder.h"
#include "bench/PreadMapLumps.h"
#include "bench/RatioReporter.h"
#include "core/folders/LocalGameFolder.h"
#include "core/maps/MapDownloads.h"
#include "core/rotation/MapIndex.h"
#include "tests/support/MapFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kMaps = 1'000;
constexpr std::size_t kMapSize = 4 * 1024 * 1024;
constexpr std::size_t kEntityBytes = 20 * 1024;
constexpr int kRepetitions = 5;

// A world naming three WADs and a sky, then lights, sounds and models up to the size.
std::string entities() {
    std::string text = "{\n\"classname\" \"worldspawn\"\n\"wad\" "
                       "\"\\\\hl\\\\valve\\\\halflife.wad;\\\\cs\\\\cstrike.wad;jungle.wad\"\n"
                       "\"skyname\" \"dusk\"\n}\n";
    for (int i = 0; text.size() < kEntityBytes - 200; ++i) {
        const int kind = i % 3;
        text += "{\n\"classname\" \"";
        text += kind == 0 ? "light\"\n\"_light\" \"255 255 255 200\""
                : kind == 1
                    ? "ambient_generic\"\n\"message\" \"ambience/drip" + std::to_string(i % 7) +
                          ".wav\""
                    : "cycler\"\n\"model\" \"models/crate" + std::to_string(i % 5) + ".mdl\"";
        text += "\n\"origin\" \"" + std::to_string(i) + " 0 0\"\n}\n";
    }
    return text;
}

struct Fixture {
    std::filesystem::path root = makeBenchFolder();
    std::string gameFolder = (root / "cstrike").string();
    std::vector<std::string> names;
    // Before a map change, `res` finds the maps on the disk, not in the cache: the cold runs
    // drop them.
    std::vector<std::string> mapPaths;

    Fixture() {
        for (const char* folder : {"cstrike/maps", "cstrike/gfx/env", "cstrike/gfx/detail",
                                   "cstrike/sound/ambience", "cstrike/models"})
            std::filesystem::create_directories(root / folder);
        for (const char* file :
             {"cstrike/cstrike.wad", "cstrike/jungle.wad", "cstrike/gfx/detail/sand.tga"})
            writeSparseFile((root / file).string(), "x", 0);
        for (const char* side : {"up", "dn", "lf", "rt", "ft", "bk"})
            writeSparseFile(
                (root / "cstrike/gfx/env" / (std::string("dusk") + side + ".tga")).string(), "x",
                0);
        for (int i = 0; i < 7; ++i)
            writeSparseFile(
                (root / "cstrike/sound/ambience" / ("drip" + std::to_string(i) + ".wav")).string(),
                "x", 0);
        rotaplan::testing::MapDescription map;
        map.entities = entities();
        for (int i = 0; i < 16; ++i)
            map.textures.push_back({"tex" + std::to_string(i), 64, 64, true, false});
        map.models = 20;
        const std::string bytes = rotaplan::testing::mapFileBytes(map);
        for (int i = 0; i < kMaps; ++i) {
            names.push_back("de_res_" + std::to_string(i));
            const std::string maps = rotaplan::scanFolderPath(gameFolder);
            mapPaths.push_back(maps + names.back() + ".bsp");
            writeSparseFile(mapPaths.back(), bytes, kMapSize);
            writeSparseFile(maps + names.back() + "_detail.txt", "floor detail/sand 8 8\n", 0);
        }
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture* fixture = nullptr;

void resLists(benchmark::State& state, bool cold) {
    rotaplan::LocalGameFolder folder(fixture->gameFolder);
    std::size_t files = 0;
    for (auto _ : state) {
        dropBeforeColdRun(state, cold, fixture->mapPaths);
        files = 0;
        for (const rotaplan::MapDownloads& list :
             rotaplan::mapDownloads(folder, fixture->names, {}))
            files += list.files.size();
        benchmark::DoNotOptimize(files);
    }
    // Two WADs, the sky, the detail list and its image, seven sounds.
    if (files != std::size_t{kMaps} * 17)
        state.SkipWithError("every map should list 17 files");
}

// Anchor: the header and the three lumps each list is worked out from, with nothing done.
void preadLumps(benchmark::State& state, bool cold) {
    std::vector<char> buffer;
    const std::string maps = rotaplan::scanFolderPath(fixture->gameFolder);
    for (auto _ : state) {
        dropBeforeColdRun(state, cold, fixture->mapPaths);
        for (const std::string& name : fixture->names) {
            if (!preadMapLumps(maps + name + ".bsp", {0, 2, 14}, buffer))
                state.SkipWithError("cannot read a map");
            benchmark::DoNotOptimize(buffer.data());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture made;
    fixture = &made;
    std::printf("res over a rotation of %d maps of %zu MB with %zu KB entity lumps\n", kMaps,
                kMapSize >> 20, kEntityBytes >> 10);
    for (auto* b : {benchmark::RegisterBenchmark("Res", resLists, false),
                    benchmark::RegisterBenchmark("PreadLumps", preadLumps, false),
                    benchmark::RegisterBenchmark("Res/cold", resLists, true),
                    benchmark::RegisterBenchmark("PreadLumps/cold", preadLumps, true)})
        b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nBest repetition of each, measured against its anchor:\n");
    reporter.printRatio("res / pread of the header and three lumps, maps on the disk", "Res/cold",
                        "PreadLumps/cold", "target <= 1.5x");
    reporter.printRatio("res / pread of the header and three lumps, maps in the cache", "Res",
                        "PreadLumps", "for reference: parsing the entities shows");
    benchmark::Shutdown();
    return 0;
}
