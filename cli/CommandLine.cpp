/*
 * Parses the program's arguments with CLI11 and runs the chosen subcommand. Parsers builds a
 * parser for the program and one for each row of subcommands(), each paired with the Subcommand
 * object whose define binds the options. runCommandLine parses and answers --help and parse
 * errors. runSelected then checks leftover words, --version and whether a command was named before
 * it calls execute. Usage errors name the program, or the program and the subcommand, and give
 * kExitFailure.
 */
#include "cli/CommandLine.h"

#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "cli/Subcommands.h"
#include "cli/UsageError.h"

#include <CLI/CLI.hpp>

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
std::optional<std::string> leftOver(const CLI::App& parser) {
    // Example: remaining {"--", "x"} gives "x"; {"--"} alone gives nullopt.
    for (const std::string& argument : parser.remaining())
        if (argument != "--")
            return argument;
    return std::nullopt;
}

// What is wrong with an argument left over: an option the parser does not know, or else a word
// where none is taken.
std::string leftOverProblem(const std::string& argument, const std::string& notAnOption) {
    // Example: '-q' gives "unknown option '-q'"; 'foo' with notAnOption "unknown command" gives
    // "unknown command 'foo'".
    return (argument.starts_with('-') ? "unknown option" : notAnOption) + " '" + argument + "'";
}

// The program's parser, and a parser for each subcommand with the object its options fill.
class Parsers {
public:
    // CLI::App takes the description first and the name second, so the parser is named `program`
    // and has no description; programHelpText writes its own.
    Parsers(const std::string& program, FolderAccess& folders) : program_("", program) {
        program_.set_help_flag("-h,--help", "Show this help and exit.");
        program_.add_flag("-v,--version", version_, "Show the version and exit.");
        // Unknown arguments are told of in the program's own words.
        program_.allow_extras();
        for (const SubcommandRow& row : subcommands()) {
            CLI::App* parser = program_.add_subcommand(std::string(row.name));
            // Pushed before define, so commands_.back() is the entry being filled; the Subcommand
            // lives behind a unique_ptr, so the fields its options bind keep their address when
            // the vector grows.
            commands_.push_back({row.make(), parser});
            commands_.back().command->define(*parser, folders);
            // Last in the list of its options.
            parser->set_help_flag("-h,--help", "show this help");
        }
        // A later subcommand's name is then an argument of the first, such as a folder.
        program_.require_subcommand(0, 1);
    }

    // parser belongs to program_, which created it with add_subcommand; command holds the values
    // that parser fills.
    struct Command {
        std::unique_ptr<Subcommand> command;
        CLI::App* parser;
    };

    CLI::App& program() { return program_; }
    bool version() const { return version_; }
    // The subcommand the arguments named, or null.
    const Command* selected() const {
        for (const Command& one : commands_)
            if (one.parser->parsed())
                return &one;
        return nullptr;
    }
    // Example: "rotaplan-cli check", the name that usage errors and help start with.
    std::string shownName(const Command& one) const {
        return program_.get_name() + " " + one.parser->get_name();
    }

private:
    // Declared before commands_, whose parser pointers point into it, so it is destroyed after
    // them.
    CLI::App program_;
    bool version_ = false;
    std::vector<Command> commands_;
};

int runSelected(Parsers& parsers, Context& context) {
    const std::string& program = parsers.program().get_name();
    const Parsers::Command* selected = parsers.selected();
    // Words left at program level come first: they are reported as an unknown option or command
    // before --version or a subcommand is looked at.
    if (const std::optional<std::string> argument = leftOver(parsers.program()))
        return programUsageError(program, leftOverProblem(*argument, "unknown command"),
                                 context.err);
    // --version together with a subcommand, as in '-v check', is refused rather than one of them
    // being ignored.
    if (parsers.version()) {
        if (selected)
            return programUsageError(
                program, "unexpected argument '" + selected->parser->get_name() + "'", context.err);
        context.out << program << " " << ROTAPLAN_VERSION << "\n";
        return kExitClean;
    }
    if (!selected)
        return programUsageError(program, "no command given", context.err);
    const std::string name = parsers.shownName(*selected);
    // Words the subcommand's parser left over are reported under the subcommand's name,
    // "rotaplan-cli check: ...".
    if (const std::optional<std::string> argument = leftOver(*selected->parser))
        return subcommandUsageError(name, leftOverProblem(*argument, "unexpected argument"),
                                    context.err);
    // Only UsageError is caught: it becomes a subcommand usage error with status 2, and other
    // exceptions pass on to the caller.
    try {
        return selected->command->execute(name, context);
    } catch (const UsageError& error) {
        return subcommandUsageError(name, error.what(), context.err);
    }
}

} // namespace

int runCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                   Context& context) {
    Parsers parsers(program, context.folders);
    // CLI11's vector overload of parse takes the arguments from the back, so they are passed
    // reversed to be read in their given order.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        parsers.program().parse(reversed);
    } catch (const CLI::CallForHelp&) {
        const Parsers::Command* selected = parsers.selected();
        context.out << (selected
                            ? subcommandHelpText(parsers.shownName(*selected),
                                                 selected->command->synopsis(), *selected->parser)
                            : programHelpText(program, parsers.program(), context.settings));
        return kExitClean;
    } catch (const CLI::ParseError& error) {
        const Parsers::Command* selected = parsers.selected();
        return selected
                   ? subcommandUsageError(parsers.shownName(*selected), error.what(), context.err)
                   : programUsageError(program, error.what(), context.err);
    }
    return runSelected(parsers, context);
}

} // namespace rotaplan::cli
