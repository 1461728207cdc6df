#include "Application.h"
#include "FileSystem.h"
#include "Settings.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    rotaplan::ui::Application app(argc, argv);
    TForm1 form(rotaplan::settingsFilePath(rotaplan::fs::executablePath()));
    form.FormCreate();
    // Closed while the start-up still scanned: there is no loop left to end.
    if (!form.isVisible())
        return 0;
    return app.exec();
}
