// The facts and plan of 100 maps of 4 MB each, with 40 KB entity lumps and some ten thousand
// faces, read from the disk, beside reading just the header and the lumps they need of each with
// pread; the same with the maps in the cache, for reference. Then everything the facts window and
// `info` tell of each map, which adds the lookups of the files it needs, the maps folder's
// listing and the rotation, against the same anchor.

#include "bench/BenchFolder.h"
#include "bench/PreadMapLumps.h"
#include "bench/RatioReporter.h"
#include "core/check/MapInfo.h"
#include "core/folders/LocalGameFolder.h"
#include "core/maps/MapPlan.h"
#include "tests/support/MapGeometryWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace rotaplan;

constexpr int kMaps = 100;
constexpr std::size_t kMapSize = 4 * 1024 * 1024;
constexpr std::size_t kEntityBytes = 40 * 1024;
constexpr int kRepetitions = 5;

// A town of blocks on a ground: each block a box of six faces, its top at its own height.
testing::GeometryModel world() {
    testing::GeometryModel model;
    model.faces.push_back(testing::floorFace(-4096, -4096, 4096, 4096, 0, "ground"));
    const char* textures[] = {"wall", "brick", "crate", "metal"};
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 40; ++y) {
            const float left = -4000.0f + 200.0f * static_cast<float>(x);
            const float south = -4000.0f + 200.0f * static_cast<float>(y);
            const float top = 32.0f + 8.0f * static_cast<float>((x * 7 + y * 3) % 40);
            for (testing::GeometryFace& face : testing::boxFaces(
                     {left, south, 0}, {left + 120, south + 120, top}, textures[(x + y) % 4]))
                model.faces.push_back(std::move(face));
        }
    }
    model.faces.push_back(testing::ceilingFace(-4096, -4096, 4096, 4096, 512, "sky"));
    return model;
}

// Spawns, a bomb site and buy zones, then entities as a compiler writes them up to 40 KB.
std::string entityText() {
    std::string text =
        "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\\\\cstrike\\\\cstrike.wad\"\n}\n";
    for (int i = 0; i < 20; ++i) {
        for (const char* spawn : {"info_player_deathmatch", "info_player_start"})
            text += "{\n\"origin\" \"" + std::to_string(i * 64 - 3000) + " " +
                    std::to_string(spawn[5] == 'p' ? -3000 : 3000) +
                    " 36\"\n\"angles\" \"0 90 0\"\n\"classname\" \"" + spawn + "\"\n}\n";
    }
    text += "{\n\"model\" \"*1\"\n\"classname\" \"func_bomb_target\"\n}\n"
            "{\n\"model\" \"*2\"\n\"team\" \"1\"\n\"classname\" \"func_buyzone\"\n}\n";
    for (int i = 0; text.size() < kEntityBytes - 200; ++i)
        text += "{\n\"origin\" \"" + std::to_string(i * 16 % 4000) +
                " -512 64\"\n\"angles\" \"0 90 0\"\n\"classname\" \"info_target\"\n"
                "\"targetname\" \"thing" +
                std::to_string(i) + "\"\n}\n";
    return text;
}

struct Fixture {
    std::filesystem::path root;
    std::string gameFolder;
    std::size_t faces = 0;
    // A look at a map before a rotation is chosen finds it on the disk: the cold runs drop them.
    std::vector<std::string> mapPaths;

    Fixture() {
        root = makeBenchFolder();
        gameFolder = (root / "cstrike").string();
        std::filesystem::create_directories(root / "cstrike" / "maps");
        testing::MapGeometryDescription map;
        map.map.entities = entityText();
        map.models.push_back(world());
        map.models.push_back({testing::boxFaces({0, 0, 0}, {256, 256, 128}, "aaatrigger")});
        map.models.push_back(
            {testing::boxFaces({-4000, -4000, 0}, {-3000, -3000, 128}, "aaatrigger")});
        faces = map.models.front().faces.size();
        const std::string bytes = testing::mapGeometryBytes(map);
        std::string rotation;
        for (int i = 0; i < kMaps; ++i) {
            mapPaths.push_back(mapPath(i));
            writeSparseFile(mapPaths.back(), bytes, kMapSize);
            rotation += mapName(i) + "\r\n";
        }
        writeSparseFile(gameFolder + "/mapcycle.txt", rotation, rotation.size());
        writeSparseFile(gameFolder + "/cstrike.wad", std::string(12, '\0'), 4096);
        // Written out, so that dropping them from the cache drops every page.
        ::sync();
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    static std::string mapName(int i) { return "de_town_" + std::to_string(i); }
    std::string mapPath(int i) const { return scanFolderPath(gameFolder) + mapName(i) + ".bsp"; }
};

Fixture* fixture = nullptr;

void factsAndPlan(benchmark::State& state, bool cold) {
    LocalGameFolder folder(fixture->gameFolder);
    std::size_t drawn = 0;
    for (auto _ : state) {
        dropBeforeColdRun(state, cold, fixture->mapPaths);
        for (int i = 0; i < kMaps; ++i) {
            const MapGeometry geometry = readMapGeometry(
                *folder.openFile("cstrike/maps/de_town_" + std::to_string(i) + ".bsp"));
            const MapFacts facts = mapFacts(geometry);
            const MapPlan plan = mapPlan(geometry, facts);
            drawn = plan.faces.size() + facts.playerSlots();
            benchmark::DoNotOptimize(drawn);
        }
    }
    // The ground and each block's top, and 40 spawns.
    if (drawn != 1 + 40 * 40 + 40)
        state.SkipWithError("the plan should draw every floor");
    state.counters["faces"] = static_cast<double>(fixture->faces);
}

void mapInfo(benchmark::State& state, bool cold) {
    LocalGameFolder folder(fixture->gameFolder);
    std::size_t told = 0;
    for (auto _ : state) {
        dropBeforeColdRun(state, cold, fixture->mapPaths);
        for (int i = 0; i < kMaps; ++i) {
            const MapInfo info = readMapInfo(
                folder, {Fixture::mapName(i), "cstrike/maps/" + Fixture::mapName(i) + ".bsp"},
                true);
            told = info.plan.plan.faces.size() + info.plan.facts.playerSlots() +
                   info.rotationLines.size() + info.needs.size();
            benchmark::DoNotOptimize(told);
        }
    }
    // As above, and its one rotation line and its WAD.
    if (told != 1 + 40 * 40 + 40 + 1 + 1)
        state.SkipWithError("every map should have its facts, plan, line and WAD");
}

// Anchor: the header and the lumps read of each map, with nothing done with them.
void preadLumps(benchmark::State& state, bool cold) {
    std::vector<char> buffer;
    for (auto _ : state) {
        dropBeforeColdRun(state, cold, fixture->mapPaths);
        for (int i = 0; i < kMaps; ++i) {
            // Entities, textures, vertices, texinfo, faces, edges, surfedges, models.
            if (!preadMapLumps(fixture->mapPath(i), {0, 2, 3, 6, 7, 12, 13, 14}, buffer))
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
    std::printf("%d maps of %zu MB with %zu KB entity lumps and %zu faces in the world\n", kMaps,
                kMapSize >> 20, kEntityBytes >> 10, made.faces);

    for (auto* b : {benchmark::RegisterBenchmark("FactsAndPlan", factsAndPlan, false),
                    benchmark::RegisterBenchmark("PreadLumps", preadLumps, false),
                    benchmark::RegisterBenchmark("FactsAndPlan/cold", factsAndPlan, true),
                    benchmark::RegisterBenchmark("PreadLumps/cold", preadLumps, true),
                    benchmark::RegisterBenchmark("MapInfo", mapInfo, false),
                    benchmark::RegisterBenchmark("MapInfo/cold", mapInfo, true)})
        b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nBest repetition of each, measured against its anchor:\n");
    reporter.printRatio("facts and plan / pread of the header and their lumps, maps on the disk",
                        "FactsAndPlan/cold", "PreadLumps/cold", "target <= 2x");
    reporter.printRatio("facts and plan / pread of the header and their lumps, maps in the cache",
                        "FactsAndPlan", "PreadLumps", "for reference: the work on the bytes shows");
    reporter.printRatio("a map's whole facts / pread of the plan's lumps, maps on the disk",
                        "MapInfo/cold", "PreadLumps/cold",
                        "for reference: adds its files' lookups, the listing and the rotation");
    benchmark::Shutdown();
    return 0;
}
