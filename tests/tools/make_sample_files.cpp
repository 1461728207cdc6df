// Writes the sample game folder's maps and the map reader's and the plan's fuzz seeds:
// make_sample_files MAPS_FOLDER CORPUS_FOLDER PLAN_CORPUS_FOLDER (scripts/make-sample-files.sh
// runs it).

#include "tests/support/SampleMapFiles.h"
#include "tests/support/SamplePlanMaps.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool writeAll(const std::filesystem::path& folder, const rotaplan::testing::NamedFiles& files) {
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: make_sample_files MAPS_FOLDER CORPUS_FOLDER PLAN_CORPUS_FOLDER\n");
        return 2;
    }
    return writeAll(argv[1], rotaplan::testing::sampleMapFiles()) &&
                   writeAll(argv[2], rotaplan::testing::mapFuzzSeeds()) &&
                   writeAll(argv[3], rotaplan::testing::mapPlanFuzzSeeds())
               ? 0
               : 1;
}
