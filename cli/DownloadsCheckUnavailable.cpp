/*
 * Answers --downloads when the build has no HTTP library: it prints that the option isn't
 * available and always gives status 2, ignoring the folder.
 */
#include "cli/DownloadsCheck.h"

#include "cli/ExitStatus.h"

#include <ostream>

namespace rotaplan::cli {

int checkDownloads(const std::string&, GameFolder&, const std::string& prefix, std::ostream&,
                   std::ostream& err) {
    err << prefix << "'--downloads' isn't available: this build has no HTTP library\n";
    return kExitFailure;
}

} // namespace rotaplan::cli
