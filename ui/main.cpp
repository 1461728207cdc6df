#include "Application.h"
#include "CheckCommand.h"
#include "FileSystem.h"
#include "Settings.h"
#include "Unit1.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    // A terminal command: it runs before anything of the windows exists, so needs no display.
    if (argc > 1 && std::string_view(argv[1]) == "check")
        return rotaplan::runCheckCommand({argv + 2, argv + argc},
                                         rotaplan::settingsFilePath(rotaplan::fs::executablePath()),
                                         std::cout, std::cerr);
    rotaplan::ui::Application app(argc, argv);
    TForm1 form(rotaplan::settingsFilePath(rotaplan::fs::executablePath()));
    form.FormCreate();
    // Closed while the start-up still scanned: there is no loop left to end.
    if (!form.isVisible())
        return 0;
    return app.exec();
}
