// Load and save of a 5,000,000-line mapcycle.txt (about 60 MB), each beside the least the
// system can do with the same bytes: read them and count the lines, or write them with one call
// and the same flush to disk. The save by rename, and beside it the save in place.

#include "bench/BenchFolder.h"
#include "bench/RatioReporter.h"
#include "core/editor/CycleList.h"
#include "core/editor/EntryList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using rotaplan::EntryList;

constexpr int kLines = 5'000'000;
constexpr int kRepetitions = 5;

// The fixture files, made once per process in a temporary folder and removed at exit.
struct Fixture {
    std::filesystem::path folder;
    std::string cycleFile;  // read by the loads
    std::string saveFile;   // written by the saves
    std::string linkedFile; // written by the saves in place: it has a second name
    std::string bytes;      // the content of cycleFile, as a save writes it

    Fixture() {
        folder = makeBenchFolder();
        cycleFile = (folder / "mapcycle.txt").string();
        saveFile = (folder / "saved.txt").string();
        bytes.reserve(static_cast<std::size_t>(kLines) * 12);
        for (int i = 0; i < kLines; ++i)
            bytes.append("cs_").append(std::to_string(i * 7 % 10'000'000)).append("\r\n");
        writeOnce(cycleFile, bytes);
        writeOnce(saveFile, bytes);
        linkedFile = (folder / "linked.txt").string();
        writeOnce(linkedFile, bytes);
        std::filesystem::create_hard_link(linkedFile, folder / "second_name.txt");
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    static void writeOnce(const std::string& path, const std::string& content) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + path);
        std::size_t done = 0;
        while (done < content.size()) {
            ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n <= 0)
                throw std::runtime_error("cannot write " + path);
            done += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
};

const Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LoadCycle(benchmark::State& state) {
    const Fixture& f = fixture();
    EntryList cycle;
    for (auto _ : state) {
        rotaplan::fillCycleList(cycle, rotaplan::fs::readWholeFile(f.cycleFile));
        benchmark::DoNotOptimize(cycle.count());
    }
    if (cycle.count() != kLines)
        state.SkipWithError("wrong line count");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}
BENCHMARK(BM_LoadCycle)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Anchor of the load: the file read whole into one buffer, its lines counted with memchr.
void BM_ReadAndCountLines(benchmark::State& state) {
    const Fixture& f = fixture();
    std::size_t lines = 0;
    for (auto _ : state) {
        int fd = ::open(f.cycleFile.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::fstat(fd, &st);
        std::size_t size = static_cast<std::size_t>(st.st_size);
        std::unique_ptr<char[]> buffer(new char[size]);
        std::size_t used = 0;
        while (used < size) {
            ssize_t n = ::read(fd, buffer.get() + used, size - used);
            if (n <= 0)
                break;
            used += static_cast<std::size_t>(n);
        }
        ::close(fd);
        lines = 0;
        const char* p = buffer.get();
        const char* end = p + used;
        while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char*>(hit) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    if (lines != static_cast<std::size_t>(kLines))
        state.SkipWithError("wrong line count");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}
BENCHMARK(BM_ReadAndCountLines)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_SaveCycle(benchmark::State& state) {
    const Fixture& f = fixture();
    EntryList cycle;
    rotaplan::fillCycleList(cycle, rotaplan::fs::readWholeFile(f.cycleFile));
    for (auto _ : state)
        rotaplan::fs::replaceFile(f.saveFile, rotaplan::cycleContent(cycle));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}
BENCHMARK(BM_SaveCycle)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The same save, refused if another program wrote the file since the stamp: one look at the
// open file, no second read.
void BM_SaveCycleCheckingForChanges(benchmark::State& state) {
    const Fixture& f = fixture();
    EntryList cycle;
    rotaplan::fillCycleList(cycle, rotaplan::fs::readWholeFile(f.cycleFile));
    rotaplan::fs::FileStamp stamp = rotaplan::fs::replaceFile(f.saveFile, std::string_view());
    for (auto _ : state)
        stamp = rotaplan::fs::replaceFile(f.saveFile, rotaplan::cycleContent(cycle),
                                          rotaplan::fs::FileWriter::system(), &stamp);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}
BENCHMARK(BM_SaveCycleCheckingForChanges)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// A file with a second name is written in place (room reserved, old bytes held for a failure).
void BM_SaveCycleInPlace(benchmark::State& state) {
    const Fixture& f = fixture();
    EntryList cycle;
    rotaplan::fillCycleList(cycle, rotaplan::fs::readWholeFile(f.cycleFile));
    for (auto _ : state)
        rotaplan::fs::replaceFile(f.linkedFile, rotaplan::cycleContent(cycle));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}
BENCHMARK(BM_SaveCycleInPlace)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Anchor of the save: the same bytes, ready in memory, written with one call and flushed.
void BM_WriteOnceAndFlush(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        int fd = ::open(f.saveFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ssize_t n = ::write(fd, f.bytes.data(), f.bytes.size());
        ::fsync(fd);
        ::close(fd);
        if (n != static_cast<ssize_t>(f.bytes.size()))
            state.SkipWithError("short write");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}
BENCHMARK(BM_WriteOnceAndFlush)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("mapcycle.txt: %d lines, %.1f MB\n", kLines,
                static_cast<double>(fixture().bytes.size()) / 1e6);
    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nBest repetition of each, measured against its anchor:\n");
    using rotaplan::bench::Clock;
    // The load only computes (the file is in the page cache); the save waits on the disk.
    for (Clock clock : {Clock::Cpu, Clock::Real})
        reporter.printRatio("Load 5,000,000 lines / read + count lines with memchr", "BM_LoadCycle",
                            "BM_ReadAndCountLines", "target <= 4x", clock);
    reporter.printRatio("Save 5,000,000 lines / one write + fsync", "BM_SaveCycle",
                        "BM_WriteOnceAndFlush", "target <= 2x", Clock::Real);
    reporter.printRatio("Save checking for changes since the load / save",
                        "BM_SaveCycleCheckingForChanges", "BM_SaveCycle", "target <= 1.05x",
                        Clock::Real);
    reporter.printRatio("Save in place (a second link) / one write + fsync", "BM_SaveCycleInPlace",
                        "BM_WriteOnceAndFlush", "for comparison", Clock::Real);
    benchmark::Shutdown();
    return 0;
}
