#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace rotaplan::bench {

// The console table, and after it each figure divided by its anchor measured in the same run,
// so that a ratio holds on a noisy machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                seconds_[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }

    // Prints "what  ratio  (target)"; nothing when either run was filtered out.
    void printRatio(const char* what, const std::string& measured, const std::string& anchor,
                    const char* target) const {
        auto m = seconds_.find(measured), a = seconds_.find(anchor);
        if (m == seconds_.end() || a == seconds_.end())
            return;
        std::printf("%-58s %8.2fx  (%s)\n", what, m->second / a->second, target);
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace rotaplan::bench
