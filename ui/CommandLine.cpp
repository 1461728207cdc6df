/*
 * Decides from the arguments alone whether the program answers on the console and ends, or goes on
 * to open its windows. A plain QCoreApplication hands the arguments to the parser, and Qt's own
 * GUI options are registered but hidden, so the parser accepts them and leaves them for the
 * application object made later. Help, version and error texts are printed in the local encoding,
 * and any returned number is the exit code.
 */
#include "ui/CommandLine.h"

#include "cli/HelpText.h"
#include "cli/Subcommands.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace rotaplan::ui {

namespace {

// The options QGuiApplication and QApplication take out of the arguments themselves.
void passQtOptionsThrough(QCommandLineParser& parser) {
    // These are registered with a value name so the parser also takes the option's argument, as in
    // -platform offscreen. Without it, that word would be left over as a positional argument and
    // reported as an unknown command.
    const char* withValue[] = {
        "platform",        "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
        "display",         "geometry",           "style",         "stylesheet"};
    const char* plain[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : plain) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv, const SettingsFiles& settings) {
    // Only for the arguments and the program's name in the usage: no display is opened.
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    // Reads -platform or -help as long options rather than as bundles of one-letter flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Rotaplan edits the map rotation (mapcycle.txt) of a game server.\n") +
        QString::fromLocal8Bit(cli::settingsFileText(settings)));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    passQtOptionsThrough(parser);

    const QString program = QStringLiteral("rotaplan");
    const QString usage =
        QStringLiteral("Usage: %1 [options]%2\nTry '%1 --help' for more.\n")
            .arg(program, cli::subcommands().empty() ? QString() : QStringLiteral(" | COMMAND"));
    // An option not registered here, or one missing its value, makes parse fail: the message and
    // usage go to stderr with exit code 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("%1: %2\n").arg(program, parser.errorText()) + usage);
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText() + QString::fromUtf8(cli::commandListText()));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(program, QStringLiteral(ROTAPLAN_VERSION)));
        return 0;
    }
    // Any leftover word, such as foo in 'rotaplan foo', is reported as an unknown command; only
    // the first such word is named.
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("%1: unknown command '%2'\n")
                              .arg(program, parser.positionalArguments().constFirst()) +
                          usage);
        return 2;
    }
    return std::nullopt;
}

} // namespace rotaplan::ui
