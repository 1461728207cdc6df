#include "cli/CliCommandLine.h"
#include "core/settings/SettingsLocation.h"

#include <iostream>

int main(int argc, char** argv) {
    return rotaplan::cli::runCliCommandLine(
        argc, argv, rotaplan::currentSettingsFiles(ROTAPLAN_PACKAGED), std::cout, std::cerr);
}
