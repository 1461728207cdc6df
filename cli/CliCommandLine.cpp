/*
 * Handles rotaplan-cli's raw argv. A subcommand is run when runSubcommand gives an exit code.
 * Otherwise only a lone -h/--help or -v/--version is answered, on `out`. Anything else prints a
 * short usage on `err` and gives 2.
 */
#include "cli/CliCommandLine.h"

#include "cli/HelpText.h"
#include "cli/Subcommands.h"

#include <ostream>
#include <string>
#include <string_view>

namespace rotaplan::cli {

namespace {

constexpr std::string_view kProgram = "rotaplan-cli";

// Prints the problem, the usage line and a pointer to --help, all on err, and always gives 2.
int wrongUsage(std::ostream& err, const std::string& problem) {
    err << kProgram << ": " << problem << "\n"
        << "Usage: " << kProgram << " [options] COMMAND [ARGUMENTS]\n"
        << "Try '" << kProgram << " --help' for more.\n";
    return 2;
}

void printHelp(std::ostream& out, const SettingsFiles& settings) {
    out << "Usage: " << kProgram << " [options] COMMAND [ARGUMENTS]\n"
        << "Checks the map rotation (mapcycle.txt) of a game server in the terminal.\n"
        << settingsFileText(settings) << "\n\n"
        << "Options:\n"
        << "  -h, --help     Show this help and exit.\n"
        << "  -v, --version  Show the version and exit.\n"
        << commandListText();
}

} // namespace

int runCliCommandLine(int argc, char** argv, const SettingsFiles& settings, std::ostream& out,
                      std::ostream& err) {
    if (argc < 2)
        return wrongUsage(err, "no command given");
    // Subcommands are tried first; an empty result leaves argv[1] to the help and version checks
    // below.
    if (auto exitCode = runSubcommand(argc, argv, settings))
        return *exitCode;
    const std::string_view first = argv[1];
    const bool help = first == "-h" || first == "--help";
    const bool version = first == "-v" || first == "--version";
    // Example: 'foo' gives "unknown command 'foo'", '-x' gives "unknown option '-x'".
    if (!help && !version)
        return wrongUsage(err, (first.starts_with('-') ? "unknown option '" : "unknown command '") +
                                   std::string(first) + "'");
    // Help and version take nothing after them: 'rotaplan-cli -h x' is a usage error naming 'x'.
    if (argc > 2)
        return wrongUsage(err, "unexpected argument '" + std::string(argv[2]) + "'");
    if (help)
        printHelp(out, settings);
    else
        out << kProgram << " " << ROTAPLAN_VERSION << "\n";
    return 0;
}

} // namespace rotaplan::cli
