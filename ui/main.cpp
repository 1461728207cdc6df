#include "cli/ProgramEntry.h"
#include "core/settings/SettingsLocation.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/DisplayGuard.h"
#include "ui/Unit1.h"

#include <memory>

int main(int argc, char** argv) {
    auto settings = rotaplan::currentSettingsFiles(ROTAPLAN_PACKAGED);
    // A subcommand runs in the terminal, before any Qt object exists.
    if (auto exitCode = rotaplan::cli::runSubcommand(argc, argv, settings))
        return *exitCode;
    if (auto exitCode = rotaplan::ui::answerCommandLine(argc, argv, settings))
        return *exitCode;

    std::unique_ptr<rotaplan::ui::Application> app;
    {
        rotaplan::ui::DisplayGuard guard;
        app = std::make_unique<rotaplan::ui::Application>(argc, argv);
    }
    TForm1 form(std::move(settings));
    form.FormCreate();
    // Closed while the start-up still scanned: there is no loop left to end.
    if (!form.isVisible())
        return 0;
    return app->exec();
}
