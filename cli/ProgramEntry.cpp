/*
 * Both entry points run the command line the same way on the standard streams. They differ in the
 * program name shown, and runSubcommand also needs its first argument to name a subcommand.
 */
#include "cli/ProgramEntry.h"

#include "cli/CommandLine.h"
#include "cli/Subcommands.h"
#include "cli/TerminalFolderAccess.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan::cli {

namespace {

int runOnTerminal(const std::string& program, int argc, char** argv,
                  const SettingsFiles& settings) {
    const std::unique_ptr<FolderAccess> folders = terminalFolderAccess(settings);
    Context context{std::cout, std::cerr, settings, *folders};
    // argv[0] is left out, so the list holds only the arguments after the program's own name.
    return runCommandLine(program, {argv + 1, argv + argc}, context);
}

} // namespace

int runCliProgram(int argc, char** argv, const SettingsFiles& settings) {
    return runOnTerminal("rotaplan-cli", argc, argv, settings);
}

std::optional<int> runSubcommand(int argc, char** argv, const SettingsFiles& settings) {
    if (argc < 2 || !findSubcommand(argv[1]))
        return std::nullopt;
    return runOnTerminal("rotaplan", argc, argv, settings);
}

} // namespace rotaplan::cli
