/*
 * Times three editor operations on large lists, each beside a standard-library anchor doing
 * comparable work on the same names: a shuffle of 1,000,000 entries, adding 100,000 catalogue
 * entries to a cycle, and dragging one entry over 1, 1,000 and 999,999 places. A reporter local to
 * this file records wall-clock seconds per iteration for each run, keyed by benchmark name
 * including its argument suffix. Once all runs finish, main prints each measured figure divided by
 * its anchor. No repetitions are set, so each name holds the time of its single run.
 */
#include "core/editor/Editing.h"
#include "core/editor/EntryList.h"
#include "core/editor/RandomSource.h"
#include "core/editor/Reordering.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using rotaplan::EntryList;

constexpr int kShuffleEntries = 1'000'000;
constexpr int kCatalogMaps = 100'000;
// The largest drag distance is kDragEntries - 1, from index 0 to the last index 999,999; the ratio
// names in main spell that number out, so they must change with it.
constexpr int kDragEntries = 1'000'000;

// Gives "de_map_0" up to "de_map_<count-1>", all distinct; reserving first keeps the vector from
// growing piece by piece.
std::vector<std::string> mapNames(int count) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back("de_map_" + std::to_string(i));
    return names;
}

// The cycle is filled once and shuffled in place, so each iteration starts from the previous
// iteration's order; the random source is built from the fixed argument 1.
void BM_Shuffle(benchmark::State& state) {
    EntryList cycle;
    EntryList scratch;
    cycle.appendBatch(mapNames(kShuffleEntries));
    rotaplan::RandomSource random(1);
    for (auto _ : state)
        rotaplan::shuffle(cycle, scratch, random);
}
BENCHMARK(BM_Shuffle)->Unit(benchmark::kMillisecond);

// Anchor of the shuffle: the same names in a plain vector, shuffled with a 64-bit Mersenne Twister
// seeded with 1; DoNotOptimize on the data keeps the shuffle from being discarded.
void BM_StdShuffle(benchmark::State& state) {
    std::vector<std::string> names = mapNames(kShuffleEntries);
    std::mt19937_64 engine(1);
    for (auto _ : state) {
        std::shuffle(names.begin(), names.end(), engine);
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_StdShuffle)->Unit(benchmark::kMillisecond);

void BM_AddAll(benchmark::State& state) {
    EntryList maps{rotaplan::ListStyle{true, true}};
    maps.appendBatch(mapNames(kCatalogMaps));
    EntryList cycle;
    for (auto _ : state) {
        // The clear sits outside the timed part, so every iteration adds into an empty cycle and
        // only addAll is measured.
        state.PauseTiming();
        cycle.clear();
        state.ResumeTiming();
        rotaplan::addAll(maps, cycle);
    }
}
BENCHMARK(BM_AddAll)->Unit(benchmark::kMillisecond);

// Anchor of add-all: the catalogue's entries copied into a vector; clear keeps the vector's
// capacity, so after the first iteration the copy reallocates nothing.
void BM_CopyIntoVector(benchmark::State& state) {
    EntryList maps{rotaplan::ListStyle{true, true}};
    maps.appendBatch(mapNames(kCatalogMaps));
    std::vector<std::string> copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy.clear();
        state.ResumeTiming();
        copy.insert(copy.end(), maps.entries().begin(), maps.entries().end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyIntoVector)->Unit(benchmark::kMillisecond);

// Drags the first entry down by the distance and back up again.
void BM_DragThereAndBack(benchmark::State& state) {
    // Taken from the registered arguments 1, 1000 and 999,999; the entry goes from index 0 to
    // index distance and back to 0.
    const auto distance = static_cast<int>(state.range(0));
    EntryList cycle;
    cycle.appendBatch(mapNames(kDragEntries));
    rotaplan::DragSource drag;
    for (auto _ : state) {
        drag.press(cycle, 0);
        drag.release(cycle, distance);
        drag.press(cycle, distance);
        drag.release(cycle, 0);
    }
}
// Each argument yields a run named like "BM_DragThereAndBack/1000", which is the key printRatio
// looks up.
BENCHMARK(BM_DragThereAndBack)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(kDragEntries - 1)
    ->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Only per-iteration runs count, not aggregates; errored runs are dropped, and
            // iterations > 0 guards the division.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                seconds_[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }

    // Prints nothing when either name is missing, as when a filter skipped it; otherwise measured
    // over anchor, e.g. 30 ms against 10 ms prints 3.00x.
    void printRatio(const char* what, const std::string& measured, const std::string& anchor,
                    const char* target) const {
        auto m = seconds_.find(measured), a = seconds_.find(anchor);
        if (m == seconds_.end() || a == seconds_.end())
            return;
        std::printf("%-44s %10.2fx  (%s)\n", what, m->second / a->second, target);
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Flags the library did not consume end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Ratios are printed only after every run has been reported, so all names are in the map by
    // then.
    reporter.printRatio("Shuffle 1,000,000 / std::shuffle", "BM_Shuffle", "BM_StdShuffle",
                        "target <= 3x");
    reporter.printRatio("Add all 100,000 / copy into a vector", "BM_AddAll", "BM_CopyIntoVector",
                        "target <= 2x");
    reporter.printRatio("Drag distance 1,000 / distance 1", "BM_DragThereAndBack/1000",
                        "BM_DragThereAndBack/1", "1000x the distance: at most ~1000x");
    reporter.printRatio("Drag distance 999,999 / distance 1,000", "BM_DragThereAndBack/999999",
                        "BM_DragThereAndBack/1000", "1000x the distance: at most ~1000x");
    benchmark::Shutdown();
    return 0;
}
