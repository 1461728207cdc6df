#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace rotaplan::bench {

// Which clock a ratio is taken on: the CPU time of the process for work that only computes
// (other programs on the machine then barely move it), the wall clock for work that waits on
// the disk.
enum class Clock { Cpu, Real };

// The console table, and after it each figure divided by its anchor measured in the same run,
// so that a ratio holds on a noisy machine. With repetitions, each side counts with its best
// repetition: other work on the machine only ever adds time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0)
                continue;
            benchmark::BenchmarkName name = run.run_name;
            name.repetitions.clear();
            const auto iterations = static_cast<double>(run.iterations);
            Best& best = best_[name.str()];
            keepLower(best.cpu, run.cpu_accumulated_time / iterations);
            keepLower(best.real, run.real_accumulated_time / iterations);
        }
    }

    // Prints "what  ratio  clock  (target)"; nothing when either run was filtered out.
    void printRatio(const char* what, const std::string& measured, const std::string& anchor,
                    const char* target, Clock clock = Clock::Real) const {
        auto m = best_.find(measured), a = best_.find(anchor);
        if (m == best_.end() || a == best_.end())
            return;
        const double ratio =
            clock == Clock::Cpu ? m->second.cpu / a->second.cpu : m->second.real / a->second.real;
        std::printf("%-66s %6.2fx %-5s (%s)\n", what, ratio, clock == Clock::Cpu ? "cpu" : "wall",
                    target);
    }

private:
    struct Best {
        double cpu = -1, real = -1;
    };
    static void keepLower(double& best, double seconds) {
        if (best < 0 || seconds < best)
            best = seconds;
    }

    std::map<std::string, Best> best_;
};

} // namespace rotaplan::bench
