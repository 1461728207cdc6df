// The check the main window runs after its start-up, offscreen: a folder of 10,000 maps with
// 1,000 of them in the rotation, from the window's creation until the lists show the check's
// marks, beside `rotaplan check --all-maps` on the same folder, the check the window runs; and
// the longest stretch without event processing while the check runs.

#include "bench/BenchFolder.h"
#include "bench/RatioReporter.h"
#include "bench/TerminalRuns.h"
#include "core/folders/GameFiles.h"
#include "core/settings/Settings.h"
#include "tests/support/MapFileWriter.h"
#include "ui/Application.h"
#include "ui/BackgroundCheck.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMaps = 10'000;
constexpr int kCycleLines = 1'000;
constexpr int kRepetitions = 5;

// Sound maps, but for one in a hundred of the rotation's lines naming no map or in other letter
// case, and one in a thousand maps that is no map at all.
struct Fixture {
    std::filesystem::path root;
    std::string gameFolder;
    std::string settingsPath;

    Fixture() {
        root = makeBenchFolder();
        gameFolder = (root / "cstrike").string();
        std::filesystem::create_directories(root / "cstrike" / "maps");
        const std::string map = rotaplan::testing::mapFileBytes({});
        for (int i = 0; i < kMaps; ++i) {
            std::ofstream(rotaplan::scanFolderPath(gameFolder) + "de_map_" + std::to_string(i) +
                              ".bsp",
                          std::ios::binary)
                << (i % 1000 == 999 ? std::string("<html>") : map);
        }
        std::string cycle;
        for (int i = 0; i < kCycleLines; ++i) {
            std::string line = "de_map_" + std::to_string(i * 7 % kMaps);
            if (i % 100 == 1)
                line = "gone_" + line;
            else if (i % 100 == 2)
                line[0] = 'D';
            cycle.append(line).append("\r\n");
        }
        std::ofstream(rotaplan::cycleFilePath(gameFolder), std::ios::binary) << cycle;
        settingsPath = (root / "settings.ini").string();
        rotaplan::writeRememberedFolder(settingsPath, gameFolder);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture* fixture = nullptr;

void BM_CheckCli(benchmark::State& state) {
    rotaplan::bench::runTerminal(state, {"check", "--all-maps", fixture->gameFolder}, 1);
}

// The longest time, over every run, between two passes of the event loop from the start of the
// check until the marks were painted.
double longestGapMs = 0;

void BM_WindowUntilMarked(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<TForm1>(fixture->settingsPath);
        bool marked = false;
        QObject::connect(&window->check(), &rotaplan::ui::BackgroundCheck::checked,
                         [&] { marked = true; });
        window->FormCreate();
        // The start-up's own first paint, which bench_ui_startup measures.
        QCoreApplication::processEvents();

        std::vector<qint64> passes;
        QElapsedTimer clock;
        clock.start();
        // Every millisecond rather than at every pass, so that the loop leaves the check's
        // thread a processor.
        QTimer everyPass;
        everyPass.setTimerType(Qt::PreciseTimer);
        QObject::connect(&everyPass, &QTimer::timeout,
                         [&] { passes.push_back(clock.nsecsElapsed()); });
        passes.push_back(clock.nsecsElapsed());
        everyPass.start(1);
        while (!marked)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The marks painted.
        QCoreApplication::processEvents();
        passes.push_back(clock.nsecsElapsed());

        state.PauseTiming();
        everyPass.stop();
        if (!window->check().last() || window->check().last()->report.findings.empty())
            state.SkipWithError("the check found nothing");
        for (std::size_t i = 1; i < passes.size(); ++i)
            longestGapMs =
                std::max(longestGapMs, static_cast<double>(passes[i] - passes[i - 1]) / 1e6);
        window.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rotaplan::ui::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture made;
    fixture = &made;
    std::printf("game folder: %d maps, a rotation of %d lines\n", kMaps, kCycleLines);
    for (auto* b : {benchmark::RegisterBenchmark("CheckCli", BM_CheckCli),
                    benchmark::RegisterBenchmark("WindowUntilMarked", BM_WindowUntilMarked)})
        b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);

    rotaplan::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printRatio("From the window's creation to its marks / rotaplan check --all-maps",
                        "WindowUntilMarked/iterations:1", "CheckCli/iterations:1",
                        "target <= 1.2x");
    std::printf("%-58s %8.1f ms (target <= 30 ms)\n",
                "Longest stretch without event processing in the check", longestGapMs);
    benchmark::Shutdown();
    return 0;
}
