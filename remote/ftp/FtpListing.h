#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rotaplan::ftp {

// One entry of a folder as a server lists it.
struct ListedEntry {
    // Link and Unknown (a name alone): what they are takes another question to the server.
    enum class Type { File, Folder, Link, Unknown, Other };
    std::string name; // bytes as the server sent them
    Type type = Type::Other;
    std::optional<unsigned> mode; // permission bits, where the listing gives them; never a link's
    std::optional<std::uint64_t> size;
    std::string target = {}; // what a link points to, where the listing says

    bool operator==(const ListedEntry&) const = default;
};

// What a listing line turned out to be.
enum class LineKind { Entry, Ignored, Unparsable };

struct ParsedLine {
    LineKind kind = LineKind::Unparsable;
    ListedEntry entry = {};
};

// A line of an MLSD answer: "type=file;size=12;unix.mode=0644; name".
ParsedLine parseMlsdLine(std::string_view line);
// A line of a LIST answer, in the Unix "ls -l" form most servers use or the Windows/IIS form.
// "total N" lines are ignored. A link's line is read as "NAME -> TARGET".
ParsedLine parseListLine(std::string_view line);

// Whether a name a server sent may stand for a file in the folder: not empty, not "." or "..",
// without '/' or NUL.
bool isPlainName(std::string_view name);

} // namespace rotaplan::ftp
