// Any bytes as mapcycle.txt. Properties: no entry holds CR, LF or NUL; saving the entries and
// loading them again gives the same entries; through a real file, the load gives the entries of
// the bytes and the save writes exactly the joined text.

#include "core/editor/CycleList.h"
#include "core/editor/EntryList.h"
#include "core/rotation/CycleFile.h"
#include "fs/FileIo.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

namespace {

using namespace rotaplan;
using fuzz::require;

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rotaplan-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        folder_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string file() const { return (folder_ / "mapcycle.txt").string(); }

private:
    std::filesystem::path folder_;
};

void roundTripThroughFile(std::string_view bytes, const std::vector<std::string>& entries,
                          const std::string& saved) {
    static const ScratchFolder scratch;
    const std::string path = scratch.file();
    fs::replaceFile(path, bytes);
    EntryList cycle;
    fillCycleList(cycle, fs::readWholeFile(path));
    require(cycle.entries() == entries, "the file loads as its split bytes");
    require(cycle.currentIndex() == (entries.empty() ? -1 : 0), "the first entry is current");
    fs::replaceFile(path, cycleContent(cycle));
    require(fs::readWholeFile(path) == saved, "the file saves as the joined entries");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> entries = splitCycleText(bytes);
    for (const auto& entry : entries)
        require(entry.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                "no entry holds CR, LF or NUL");
    const std::string saved = joinCycleText(entries);
    require(splitCycleText(saved) == entries, "the saved entries load back the same");
    // Files cost a flush each: one input in 64 is enough to keep the file path in the run.
    if (size % 64 == 1)
        roundTripThroughFile(bytes, entries, saved);
    return 0;
}
