#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// What keeps a rotation from playing as written, found in the bytes of mapcycle.txt against the
// names of the maps folder. Lines are numbered as the load splits them, from 1.

enum class Severity { Note, Warning, Error };

struct Finding {
    std::size_t line = 0; // 0: about the file as a whole
    Severity severity = Severity::Note;
    std::string message;
    // The file the finding is about, as messages name it.
    std::string file = {};
    // The map of the maps folder whose file the finding is about, by its name there; empty when
    // it is about none.
    std::string map = {};
    // Further lines of the file that the message names as its own, in order.
    std::vector<std::size_t> otherLines = {};

    bool operator==(const Finding&) const = default;
};

// "error", "warning" or "note".
const char* severityName(Severity severity);

// The finding as the check prints it: FILE:LINE: severity: message, without the line for one
// about the file as a whole.
std::string findingLine(const Finding& finding);

// The one answer for a line: its new text, which may hold a line break where a comment moves
// above it, or nothing when the line goes.
struct LineFix {
    std::size_t line = 0;
    std::string original;
    std::optional<std::string> replacement;

    bool operator==(const LineFix&) const = default;
};

struct RotationReport {
    std::vector<Finding> findings; // in line order, the file's own at the end
    std::vector<LineFix> fixes;    // in line order
};

// A maps folder as the check sees it.
struct MapsFolder {
    std::vector<std::string> names; // as the catalogue scan gives them
    // Map files whose extension is ".bsp" in other letter case (ARENA2.BSP): the catalogue lists
    // them, but a server on a case-sensitive file system opens ARENA2.bsp and finds nothing.
    std::vector<std::string> otherCaseFiles = {};
};

class GameFolder;
class MapIndex;

// What the passes of a check look at, and what they share.
struct CheckSubject {
    std::string_view cycleText;
    // mapcycle.txt, as the findings about it name it.
    std::string cycleFile;
    const MapsFolder& maps;
    // The maps, marked by the rotation's pass with those that the server plays from it.
    MapIndex& index;
    // Where the map files are read; without it, passes that read them find nothing.
    GameFolder* folder = nullptr;
};

// One pass of the check: adds its findings, and fixes where there is exactly one answer.
class CheckPass {
public:
    virtual ~CheckPass() = default;
    virtual void run(CheckSubject& subject, RotationReport& report) const = 0;
};

// The rotation as the server reads it, against the maps; it comes first, the others build on
// its marks.
const CheckPass& rotationLinesPass();
// A note for every map that no line names.
const CheckPass& unusedMapsPass();

using CheckPasses = std::vector<const CheckPass*>;

// Runs the passes in order; findings come in the order the passes give them.
RotationReport checkRotation(std::string_view cycleText, const MapsFolder& maps,
                             const CheckPasses& passes, const std::string& cycleFile = {},
                             GameFolder* folder = nullptr);

// The text with the fixes made and every other byte as it was: the line breaks, and what
// follows a NUL byte, stay. Only where a removal would bring a lone CR up against the LF of an
// empty line, which would read as one break, does that CR become a CR LF: the kept lines split
// as before.
std::string applyFixes(std::string_view cycleText, const std::vector<LineFix>& fixes);

} // namespace rotaplan
