/*
 * Runs the terminal program with the settings files that ROTAPLAN_PACKAGED selects, and returns
 * its exit status.
 */
#include "cli/ProgramEntry.h"
#include "core/settings/SettingsLocation.h"

int main(int argc, char** argv) {
    return rotaplan::cli::runCliProgram(argc, argv,
                                        rotaplan::currentSettingsFiles(ROTAPLAN_PACKAGED));
}
