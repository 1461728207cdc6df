#pragma once

#include "cli/CommandLine.h"
#include "cli/TerminalFolderAccess.h"

#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace rotaplan::bench {

// Takes the output and drops it, as a terminal that is not looked at.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Runs `rotaplan ARGS...` in this process once per iteration, on local folders and with no
// settings file; another exit status than `status` ends the benchmark with an error.
inline void runTerminal(benchmark::State& state, const std::vector<std::string>& args, int status) {
    NullBuffer buffer;
    std::ostream out(&buffer);
    const SettingsFiles settings;
    const auto folders = cli::terminalFolderAccess(settings);
    cli::Context context{out, out, settings, *folders};
    for (auto _ : state) {
        if (cli::runCommandLine("rotaplan", args, context) != status)
            state.SkipWithError("unexpected exit status");
    }
}

} // namespace rotaplan::bench
