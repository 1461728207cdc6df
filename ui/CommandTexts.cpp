/*
 * Turns the outcome of an editor command into the sentence the windows show, and phrases the
 * question asked after an interrupted save. File names come from the result's bytes through
 * displayText, so they read as UTF-8 where valid and as Latin-1 otherwise.
 */
#include "ui/CommandTexts.h"

#include "core/editor/CommandResult.h"
#include "ui/ByteText.h"

namespace rotaplan::ui {

QString commandText(const CommandResult& result) {
    switch (result.outcome) {
    case CommandOutcome::Done:
        return {};
    // Only this case and ChangedSinceLoad name a file, taken from result.file.
    case CommandOutcome::DoneForThisRunOnly:
        return QStringLiteral("The settings file '%1' cannot be read, so the chosen folder is "
                              "used only until the program ends: it will not be remembered for "
                              "the next start.")
            .arg(displayText(result.file));
    case CommandOutcome::NotValidPath:
        return QStringLiteral("Is not a valid path!");
    case CommandOutcome::CycleFileNotFound:
        return QStringLiteral("File 'mapcycle.txt' not found! Please go to 'File -> Change path' "
                              "and specify the path to Your 'cstrike' folder.");
    case CommandOutcome::MapsFolderNotFound:
        return QStringLiteral("Folder 'maps' not found! Please go to 'File -> Change path' and "
                              "specify the path to Your 'cstrike' folder.");
    case CommandOutcome::PathNotSet:
        return QStringLiteral("Path is not set! Please go to 'File -> Change path' and specify "
                              "the path to Your 'cstrike' folder.");
    case CommandOutcome::EmptyListToSave:
        return QStringLiteral("Due to errors, You cannot save an empty list...");
    // Phrased as a yes/no question: No leaves the file on disk as the other program wrote it.
    case CommandOutcome::ChangedSinceLoad:
        return QStringLiteral("The file '%1' was changed by another program after it was loaded. "
                              "Overwrite it with this list? No keeps the other program's version: "
                              "reload 'mapcycle.txt' to see it.")
            .arg(displayText(result.file));
    }
    // Reached only for a value outside the listed cases, for example one cast from an integer; it
    // reads as done, with no text.
    return {};
}

QString interruptedSaveText(std::string_view file) {
    return QStringLiteral("A save of '%1' was interrupted part-way: the file is part new, part "
                          "old. Put back its content from before that save?")
        .arg(displayText(file));
}

} // namespace rotaplan::ui
