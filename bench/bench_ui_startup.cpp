// The main window at scale, offscreen, each figure beside the core doing the same work alone:
// the start-up on a folder of 100,000 maps with a 1,000,000-line mapcycle.txt until both lists
// are filled and shown, the longest stretch without event processing during its scan, and Add
// all of the 100,000 maps into the cycle list and onto the screen. Ends with the peak memory.

#include "bench/BenchFolder.h"
#include "bench/RatioReporter.h"
#include "core/editor/Session.h"
#include "core/settings/Settings.h"
#include "core/text/Collation.h"
#include "ui/Application.h"
#include "ui/ListBox.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

constexpr int kMaps = 100'000;
constexpr int kCycleLines = 1'000'000;

// A game folder with the maps and the cycle, and a settings file naming it, made once in a
// temporary folder and removed at exit.
struct Fixture {
    std::filesystem::path folder;
    std::string gameFolder;
    std::string settingsPath;

    Fixture() {
        folder = makeBenchFolder();
        gameFolder = (folder / "cstrike").string();
        std::filesystem::create_directories(gameFolder + "/maps");
        for (int i = 0; i < kMaps; ++i) {
            const std::string map =
                gameFolder + "/maps/de_" + std::to_string(i * 7919 % kMaps) + ".bsp";
            int fd = ::open(map.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                throw std::runtime_error("cannot create " + map);
            ::close(fd);
        }
        std::string cycle;
        for (int i = 0; i < kCycleLines; ++i)
            cycle.append("cs_map_").append(std::to_string(i)).append("\r\n");
        std::ofstream(gameFolder + "/mapcycle.txt", std::ios::binary) << cycle;
        settingsPath = (folder / "settings.ini").string();
        rotaplan::writeRememberedFolder(settingsPath, gameFolder);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// The core's own session, as the window holds it.
std::unique_ptr<rotaplan::Session> coreSession() {
    return std::make_unique<rotaplan::Session>(fixture().settingsPath,
                                               rotaplan::Collation::userLocale());
}

void BM_StartupCoreAlone(benchmark::State& state) {
    for (auto _ : state) {
        auto session = coreSession();
        if (session->start() != rotaplan::StartupOutcome::ListsFilled)
            state.SkipWithError("the start-up asked for a folder");
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupCoreAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The longest time, over every start-up of the window, between two passes of the event loop
// while the maps were scanned.
double longestScanGapMs = 0;

void BM_StartupWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<TForm1>(fixture().settingsPath);
        std::vector<qint64> passes;
        QElapsedTimer clock;
        clock.start();
        bool scanning = false;
        QObject::connect(window->ListBox1->model(), &QAbstractItemModel::modelReset,
                         [&] { scanning = true, passes.push_back(clock.nsecsElapsed()); });
        QTimer everyPass;
        QObject::connect(&everyPass, &QTimer::timeout, [&] {
            if (scanning)
                passes.push_back(clock.nsecsElapsed());
        });
        everyPass.start(0);

        window->FormCreate();
        passes.push_back(clock.nsecsElapsed());
        // Both lists laid out and painted.
        QCoreApplication::processEvents();

        state.PauseTiming();
        everyPass.stop();
        if (window->ListBox1->model()->rowCount() != kMaps ||
            window->ListBox2->model()->rowCount() != kCycleLines)
            state.SkipWithError("the lists were not filled");
        for (std::size_t i = 1; i < passes.size(); ++i)
            longestScanGapMs =
                std::max(longestScanGapMs, static_cast<double>(passes[i] - passes[i - 1]) / 1e6);
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_AddAllCoreAlone(benchmark::State& state) {
    auto session = coreSession();
    session->start();
    for (auto _ : state) {
        state.PauseTiming();
        session->cycle().clear();
        state.ResumeTiming();
        session->addAll();
    }
}
BENCHMARK(BM_AddAllCoreAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Add all through the window's handler: with `repaint`, until the list box shows the entries.
void addAllInWindow(benchmark::State& state, bool repaint) {
    TForm1 window(fixture().settingsPath);
    window.FormCreate();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        window.Button9Click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window.Button5Click();
        if (!repaint)
            state.PauseTiming();
        QCoreApplication::processEvents();
        if (!repaint)
            state.ResumeTiming();
    }
    if (window.ListBox2->model()->rowCount() != kMaps)
        state.SkipWithError("Add all did not add the maps");
}

void BM_AddAllWindow(benchmark::State& state) { addAllInWindow(state, true); }
BENCHMARK(BM_AddAllWindow)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_AddAllWindowBeforeRepaint(benchmark::State& state) { addAllInWindow(state, false); }
BENCHMARK(BM_AddAllWindowBeforeRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5);

std::string peakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return line.substr(6 + line.substr(6).find_first_not_of(" \t"));
    }
    return "unknown";
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rotaplan::ui::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The files just written, read once, so that no run pays for the first reading alone.
    coreSession()->start();
    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printRatio("Start-up, window / core alone", "BM_StartupWindow/iterations:1",
                        "BM_StartupCoreAlone/iterations:1", "target <= 1.5x");
    reporter.printRatio("Add all 100,000, window / core alone", "BM_AddAllWindow",
                        "BM_AddAllCoreAlone", "target <= 2x");
    // The repaint costs the same for one entry as for a million: the rows shown and the scroll bar.
    reporter.printRatio("Add all 100,000 before the repaint, window / core alone",
                        "BM_AddAllWindowBeforeRepaint", "BM_AddAllCoreAlone",
                        "no target: the rest is one repaint");
    std::printf("%-58s %8.1f ms (target <= 30 ms)\n",
                "Longest stretch without event processing in the scan", longestScanGapMs);
    std::printf("%-58s %s\n", "Peak memory of the process (VmHWM)", peakMemory().c_str());
    benchmark::Shutdown();
    return 0;
}
