#pragma once

#include "tests/support/TempDir.h"
#include "ui/FolderTree.h"

#include <string>
#include <string_view>

namespace rotaplan::testing {

// In a temporary folder: Desktop/{Maps/{Asia,Europe},Notes,.trash} beside a file,
// home/{docs,.config/steam}, and a copy of the example game folder. The temporary folder also
// stands for a mounted drive, "data".
struct SampleFolders {
    SampleFolders();

    // The desktop, the home folder "user", and the drives "/" and "data" (given with a trailing
    // separator).
    ui::FolderRoots roots() const;
    std::string path(std::string_view relative) const { return dir.file(relative); }

    TempDir dir;
    std::string gameFolder;
};

} // namespace rotaplan::testing
