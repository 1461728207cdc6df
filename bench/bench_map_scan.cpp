// Rescan of a maps folder of 100,000 entries into the sorted available-maps list, with and
// without a pump that handles window messages, beside a bare readdir plus std::sort of the same
// names with the same collation; and the two ways to compare names by the locale: a strcoll per
// pair, or a sort key computed once per name.

#include "bench/BenchFolder.h"
#include "bench/RatioReporter.h"
#include "core/editor/EntryList.h"
#include "core/editor/MapCatalog.h"
#include "core/folders/GameFiles.h"
#include "core/folders/LocalGameFolder.h"
#include "core/text/Collation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using rotaplan::Collation;
using rotaplan::EntryList;

// Each entry becomes an empty .bsp file in the maps folder, and each rescan must end with exactly
// this many entries listed, or the run is marked as an error.
constexpr int kEntries = 100'000;
constexpr int kRepetitions = 3;
// The locale is generated by localedef into the bench folder under this name, then found through
// LOCPATH by setlocale and by Collation::forLocale.
constexpr const char* kLocale = "en_US.UTF-8";

// The maps folder, made once per process in a temporary folder and removed at exit, and the
// user's locale generated into it when Debian's locale sources are there.
struct Fixture {
    std::filesystem::path folder;
    // The rescan and readNames both add entry names straight onto this string, so it must keep its
    // trailing slash.
    std::string scanFolder; // ends with the separator, as the rescan takes it
    bool localeReady = false;

    Fixture() {
        folder = makeBenchFolder();
        std::filesystem::create_directory(folder / "maps");
        scanFolder = (folder / "maps").string() + "/";
        // mapNames is seeded with a fixed value, so the sort benchmarks further down work on
        // exactly the names written here.
        for (const std::string& name : mapNames()) {
            int fd =
                ::open((scanFolder + name + ".bsp").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            // A failed create throws out of the constructor, and so out of main, before any
            // benchmark is registered.
            if (fd < 0)
                throw std::runtime_error("cannot create a map file");
            ::close(fd);
        }
        std::string command =
            "localedef -i en_US -f UTF-8 '" + (folder / kLocale).string() + "' >/dev/null 2>&1";
        // The locale is built only when both the locale sources exist and localedef exits with 0;
        // otherwise localeReady stays false and only the C order is registered.
        if (std::filesystem::exists("/usr/share/i18n/locales/en_US") &&
            std::system(command.c_str()) == 0) {
            ::setenv("LOCPATH", folder.c_str(), 1);
            localeReady = std::setlocale(LC_COLLATE, kLocale) != nullptr;
        }
    }
    ~Fixture() {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Names as map makers give them: prefixes, words, digits, mixed letter case.
    static std::vector<std::string> mapNames() {
        const char* prefixes[] = {"de_",   "cs_",   "aim_", "awp_", "fy_",   "ka_", "zm_",
                                  "surf_", "bhop_", "kz_",  "Gg_",  "35hp_", ""};
        const char* words[] = {"dust",   "Inferno", "nuke",      "train",     "Office",  "italy",
                               "aztec",  "cbble",   "Mirage",    "vertigo",   "assault", "militia",
                               "Canyon", "harbor",  "rail_yard", "ice-works", "Lumber",  "night"};
        std::mt19937 random(2024);
        std::vector<std::string> names;
        names.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            // Each name ends with its own index, so all 100,000 names differ: for i = 7, prefix
            // "de_", word "dust", no second word and a nonzero draw, the name is "de_dust_7"; a
            // zero draw gives "de_dust7".
            std::string name = prefixes[random() % std::size(prefixes)];
            name += words[random() % std::size(words)];
            if (random() % 2)
                name += std::string("_") + words[random() % std::size(words)];
            // About two draws in three put an underscore before the index.
            name += (random() % 3 ? "_" : "") + std::to_string(i);
            names.push_back(std::move(name));
        }
        return names;
    }
};

Fixture* fixture = nullptr;

// When a pump is due during a scan: never, every so many entries, or (as the window's own pump
// does) when a slice of time has passed since the last one.
struct PumpPlan {
    const char* label;
    // A positive entry count makes the pump due by entries; otherwise a positive milliseconds
    // value makes it due by time; with both at zero it is never due.
    int entries = 0;
    int milliseconds = 0;
    // This target is printed beside the plan's ratio, not checked.
    const char* target;
};

// Each plan is registered once per collation order, and its label goes into both the benchmark
// name and the printed ratio line.
const PumpPlan kPumpPlans[] = {
    {"never", 0, 0, "target <= 1.5x"},
    {"every 12 ms, as the window", 0, 12, "target <= 1.5x"},
    {"every 10000", 10'000, 0, "target <= 1.5x"},
    {"every 1000", 1'000, 0, "finer than the window's pump: no target"},
    {"every 100", 100, 0, "each pump merges into the whole list: no target"},
};

class PlannedPump : public rotaplan::ScanPump {
public:
    explicit PlannedPump(const PumpPlan& plan) : plan_(plan) {}
    bool due() override {
        // Counting takes precedence over time: with 10,000 entries, due is true on the 10,000th,
        // 20,000th and later calls.
        if (plan_.entries > 0)
            return ++asked_ % plan_.entries == 0;
        return plan_.milliseconds > 0 && std::chrono::steady_clock::now() - last_ >=
                                             std::chrono::milliseconds(plan_.milliseconds);
    }
    void pump() override {
        // The compiler barrier keeps the scan's pending writes from being held across the pump, so
        // each pump costs at least a memory sync.
        benchmark::ClobberMemory();
        // The next time slice is measured from the end of this pump, not from when it became due.
        last_ = std::chrono::steady_clock::now();
    }

private:
    const PumpPlan& plan_;
    int asked_ = 0;
    // The clock starts when the pump is built, so a fresh pump per scan starts its first slice
    // with that scan.
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

void rescan(benchmark::State& state, const Collation& collation, const PumpPlan* plan) {
    EntryList maps(rotaplan::ListStyle{true, true}, collation);
    rotaplan::MapCatalog catalog(maps);
    for (auto _ : state) {
        // A new pump per iteration resets both the entry counter and the clock, so each scan sees
        // the same pump schedule.
        PlannedPump pump(*plan);
        catalog.setPump(&pump);
        catalog.rescan(rotaplan::listLocalFolder(fixture->scanFolder, rotaplan::kMapMask));
        benchmark::DoNotOptimize(maps.count());
    }
    // The count is checked only once, after the last iteration.
    if (maps.count() != kEntries)
        state.SkipWithError("wrong count");
}

// The names of the folder's entries less their last four bytes, in the file system's order.
std::vector<std::string> readNames() {
    std::vector<std::string> names;
    DIR* dir = ::opendir(fixture->scanFolder.c_str());
    while (const dirent* entry = ::readdir(dir)) {
        std::size_t length = std::strlen(entry->d_name);
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name, length > 4 ? length - 4 : 0);
    }
    ::closedir(dir);
    return names;
}

// Anchor: readdir, then std::sort by the collation, each name's key computed once.
void readdirAndSort(benchmark::State& state, const Collation& collation) {
    for (auto _ : state) {
        std::vector<std::string> names = readNames();
        // Each pair holds the collation key first and the name second, and Collation::less is
        // given both parts of each side.
        std::vector<std::pair<std::string, std::string>> keyed;
        keyed.reserve(names.size());
        for (std::string& name : names)
            keyed.emplace_back(collation.key(name), std::move(name));
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return Collation::less(a.first, a.second, b.first, b.second);
        });
        benchmark::DoNotOptimize(keyed.data());
    }
}

// This sort uses no collation, only plain byte order, so it gives a reference for the readdir cost
// alone.
void readdirAndByteSort(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string> names = readNames();
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}

// The comparator alone, on the names in memory: strcoll of the case-folded names per pair...
void sortStrcollPerPair(benchmark::State& state) {
    // The names are made once, outside the timed loop; the folding and the sort run in each
    // iteration.
    const std::vector<std::string> names = Fixture::mapNames();
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::string>> folded;
        folded.reserve(names.size());
        for (const std::string& name : names)
            folded.emplace_back(rotaplan::fs::lowerAscii(name), name);
        std::sort(folded.begin(), folded.end(), [](const auto& a, const auto& b) {
            int c = std::strcoll(a.first.c_str(), b.first.c_str());
            // Names whose folded forms collate equal are ordered by their original bytes, so the
            // order is total.
            return c != 0 ? c < 0 : a.second < b.second;
        });
        benchmark::DoNotOptimize(folded.data());
    }
}

// ...against a sort key computed once per name, compared as bytes.
void sortKeysOnce(benchmark::State& state, const Collation& collation) {
    const std::vector<std::string> names = Fixture::mapNames();
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::string>> keyed;
        keyed.reserve(names.size());
        for (const std::string& name : names)
            keyed.emplace_back(collation.key(name), name);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return Collation::less(a.first, a.second, b.first, b.second);
        });
        benchmark::DoNotOptimize(keyed.data());
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture made;
    fixture = &made;
    std::printf("maps folder: %d entries; locale %s: %s\n", kEntries, kLocale,
                made.localeReady ? "generated with localedef"
                                 : "not available (no Debian locales): C order only");

    struct Order {
        const char* name;
        Collation collation;
    };
    // The C order is always run; en_US is added only when the fixture could set the generated
    // locale.
    std::vector<Order> orders = {{"C", Collation()}};
    if (made.localeReady)
        orders.push_back({"en_US", Collation::forLocale(kLocale)});
    // Registration and printRatio both build names with this lambda, so the names they use match.
    auto rescanName = [](const Order& order, const PumpPlan& plan) {
        return std::string("Rescan/") + order.name + "/pump " + plan.label;
    };
    std::vector<benchmark::internal::Benchmark*> registered;
    for (const Order& order : orders) {
        for (const PumpPlan& plan : kPumpPlans)
            registered.push_back(benchmark::RegisterBenchmark(rescanName(order, plan).c_str(),
                                                              rescan, order.collation, &plan));
        registered.push_back(benchmark::RegisterBenchmark(
            (std::string("ReaddirSort/") + order.name).c_str(), readdirAndSort, order.collation));
    }
    registered.push_back(benchmark::RegisterBenchmark("ReaddirByteSort", readdirAndByteSort));
    // The comparator pair is run only with the generated locale; orders.back() is then the en_US
    // collation that strcoll is compared against.
    if (made.localeReady) {
        registered.push_back(
            benchmark::RegisterBenchmark("Comparator/strcoll_per_pair", sortStrcollPerPair));
        registered.push_back(benchmark::RegisterBenchmark("Comparator/keys_once", sortKeysOnce,
                                                          orders.back().collation));
    }
    // Every benchmark gets the same unit and repetition count, and the report takes the best of
    // those repetitions.
    for (benchmark::internal::Benchmark* b : registered)
        b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nBest repetition of each, measured against its anchor:\n");
    using rotaplan::bench::Clock;
    for (const Order& order : orders) {
        const std::string anchor = std::string("ReaddirSort/") + order.name;
        // Each pump plan's rescan is compared with the readdir-and-sort anchor of the same
        // collation order.
        for (const PumpPlan& plan : kPumpPlans) {
            std::string what =
                std::string("Rescan ") + order.name + ", pump " + plan.label + " / readdir + sort";
            reporter.printRatio(what.c_str(), rescanName(order, plan), anchor, plan.target,
                                Clock::Cpu);
        }
        // The rescan without a pump is also set against the plain byte sort, for reference only.
        std::string what = std::string("Rescan ") + order.name + ", no pump / readdir + byte sort";
        reporter.printRatio(what.c_str(), rescanName(order, kPumpPlans[0]), "ReaddirByteSort",
                            "for reference", Clock::Cpu);
    }
    reporter.printRatio("Sort by strcoll per pair / by keys once per name",
                        "Comparator/strcoll_per_pair", "Comparator/keys_once",
                        "above 1: keys are faster", Clock::Cpu);
    benchmark::Shutdown();
    return 0;
}
