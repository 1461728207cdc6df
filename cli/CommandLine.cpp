#include "cli/CommandLine.h"

#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "cli/Subcommands.h"
#include "cli/UsageError.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

namespace rotaplan::cli {

namespace {

std::string usageLine(const std::string& program) {
    return "Usage: " + program + " [options] COMMAND [ARGUMENTS]\n";
}

int programUsageError(const std::string& program, const std::string& problem, std::ostream& err) {
    err << program << ": " << problem << "\n"
        << usageLine(program) << "Try '" << program << " --help' for more.\n";
    return kExitFailure;
}

int subcommandUsageError(const std::string& shownName, const std::string& problem,
                         std::ostream& err) {
    err << shownName << ": " << problem << "\nTry '" << shownName << " --help'.\n";
    return kExitFailure;
}

std::string programHelpText(const std::string& program, const CLI::App& app,
                            const SettingsFiles& settings) {
    return usageLine(program) +
           "Checks the map rotation (mapcycle.txt) of a game server in the terminal.\n" +
           settingsFileText(settings) + "\n\nOptions:\n" + optionLines(app) + commandListText();
}

// The first argument that the parser left over, "--" aside, which only ends the options.
std::optional<std::string> leftOver(const CLI::App& app) {
    for (const std::string& argument : app.remaining())
        if (argument != "--")
            return argument;
    return std::nullopt;
}

// A subcommand with its parser.
struct Defined {
    std::unique_ptr<Subcommand> command;
    CLI::App* parser;
};

} // namespace

int runCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                   Context& context) {
    CLI::App app("", program);
    app.set_help_flag("-h,--help", "Show this help and exit.");
    bool version = false;
    app.add_flag("-v,--version", version, "Show the version and exit.");
    // Unknown arguments are told of below, in the program's words.
    app.allow_extras();
    std::vector<Defined> defined;
    for (const SubcommandRow& row : subcommands()) {
        CLI::App* parser = app.add_subcommand(std::string(row.name));
        defined.push_back({row.make(), parser});
        defined.back().command->define(*parser, context.folders);
        // Last in the list of its options.
        parser->set_help_flag("-h,--help", "show this help");
    }
    // A later subcommand's name is the argument of the one before, such as a folder.
    app.require_subcommand(0, 1);

    const auto selected = [&]() -> const Defined* {
        for (const Defined& one : defined)
            if (one.parser->parsed())
                return &one;
        return nullptr;
    };
    const auto shownName = [&](const Defined& one) {
        return program + " " + one.parser->get_name();
    };

    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        const Defined* command = selected();
        context.out << (command ? subcommandHelpText(shownName(*command),
                                                     command->command->synopsis(), *command->parser)
                                : programHelpText(program, app, context.settings));
        return kExitClean;
    } catch (const CLI::ParseError& error) {
        const Defined* command = selected();
        return command ? subcommandUsageError(shownName(*command), error.what(), context.err)
                       : programUsageError(program, error.what(), context.err);
    }

    const Defined* command = selected();
    if (const std::optional<std::string> unknown = leftOver(app))
        return programUsageError(
            program,
            (unknown->starts_with('-') ? "unknown option '" : "unknown command '") + *unknown + "'",
            context.err);
    if (version) {
        if (command)
            return programUsageError(
                program, "unexpected argument '" + command->parser->get_name() + "'", context.err);
        context.out << program << " " << ROTAPLAN_VERSION << "\n";
        return kExitClean;
    }
    if (!command)
        return programUsageError(program, "no command given", context.err);
    const std::string name = shownName(*command);
    if (const std::optional<std::string> unknown = leftOver(*command->parser))
        return subcommandUsageError(
            name,
            (unknown->starts_with('-') ? "unknown option '" : "unexpected argument '") + *unknown +
                "'",
            context.err);
    try {
        return command->command->execute(name, context);
    } catch (const UsageError& error) {
        return subcommandUsageError(name, error.what(), context.err);
    }
}

} // namespace rotaplan::cli
