/*
 * Checks two line parsers for FTP folder listings: parseListLine for LIST output in Unix-style and
 * IIS formats, and parseMlsdLine for MLSD facts. Each case pairs a line with its expected kind
 * (Entry, Ignored or Unparsable) and, for entries, the name, type, mode, size and link target.
 * expectParsed runs one parser over a table of rows.
 */
#include "remote/ftp/FtpListing.h"

#include <gtest/gtest.h>

namespace rotaplan::ftp {
namespace {

using namespace std::string_literals;
using Type = ListedEntry::Type;

// entry is compared only when kind is Entry, so rows of the other kinds leave it defaulted.
struct Row {
    std::string line;
    LineKind kind;
    ListedEntry entry = {};
};

// Takes the parser as a function pointer, so both parsers share the same table check; SCOPED_TRACE
// names the failing line.
void expectParsed(const std::vector<Row>& rows, ParsedLine (*parse)(std::string_view)) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const ParsedLine parsed = parse(row.line);
        EXPECT_EQ(parsed.kind, row.kind);
        if (row.kind == LineKind::Entry) {
            EXPECT_EQ(parsed.entry, row.entry);
        }
    }
}

// Links get no mode, since their rwxrwxrwx is not the file's; IIS lines give no mode, and <DIR>
// gives no size. In -rwsr-x--T the bits add up to 05750: setuid 04000 with user x, sticky 01000
// shown as T without others' x, then 0700 and 050. For a device, the size column "1,   3" yields
// 3. A trailing CR is dropped. The s suffix keeps the NUL inside the a\0b name, which a plain
// literal would cut short.
TEST(FtpListing, ListLinesOfTheCommonServers) {
    // Lines for . and .., a name holding a slash or NUL, a total line and an empty line are
    // ignored. A missing name, an unknown type character, a non-numeric size, 12x4 in IIS, or a
    // size of twenty nines (above even the largest unsigned 64-bit value) makes a line unparsable.
    const std::vector<Row> rows = {
        // vsftpd
        {"-rw-r--r--    1 0        0              12 Dec 14 15:49 de_dust2.bsp",
         LineKind::Entry,
         {"de_dust2.bsp", Type::File, 0644, 12}},
        {"drwxr-xr-x    2 0        0            4096 Dec 14 15:49 maps",
         LineKind::Entry,
         {"maps", Type::Folder, 0755, 4096}},
        // ProFTPD, with a year, a link and its target, whose bits are no file's mode
        {"-rw-r--r--   1 ftp      ftp          1024 Mar  3  2021 de_aztec.bsp",
         LineKind::Entry,
         {"de_aztec.bsp", Type::File, 0644, 1024}},
        {"lrwxrwxrwx   1 ftp      ftp            12 Mar  3  2021 de_link.bsp -> de_aztec.bsp",
         LineKind::Entry,
         {"de_link.bsp", Type::Link, std::nullopt, 12, "de_aztec.bsp"}},
        {"lrwxrwxrwx   1 0 0 22 Dec 14 15:49 mapcycle.txt -> ../shared/Map Cycle.txt",
         LineKind::Entry,
         {"mapcycle.txt", Type::Link, std::nullopt, 22, "../shared/Map Cycle.txt"}},
        // Pure-FTPd
        {"-rw-r-----    1 1000       1000             77 Jan  5 09:03 mapcycle.txt",
         LineKind::Entry,
         {"mapcycle.txt", Type::File, 0640, 77}},
        // pyftpdlib: names with spaces, also leading ones, kept whole
        {"-rw-r--r--   1 root     root            0 Dec 14 15:49 de aztec #2.bsp",
         LineKind::Entry,
         {"de aztec #2.bsp", Type::File, 0644, 0}},
        {"-rw-r--r--   1 root     root            0 Dec 14 15:49  lead.bsp",
         LineKind::Entry,
         {" lead.bsp", Type::File, 0644, 0}},
        // FileZilla Server
        {"-rw-r--r-- 1 ftp ftp          55 Jan 01 12:00 de_nuke.bsp",
         LineKind::Entry,
         {"de_nuke.bsp", Type::File, 0644, 55}},
        // No group column
        {"-rw-r--r--   1 owner        9 Jan 01 12:00 de_inferno.bsp",
         LineKind::Entry,
         {"de_inferno.bsp", Type::File, 0644, 9}},
        // IIS, 12- and 24-hour clocks, two- and four-digit years
        {"01-15-20  10:30AM                 1234 de_train.bsp",
         LineKind::Entry,
         {"de_train.bsp", Type::File, std::nullopt, 1234}},
        {"01-15-20  10:30AM       <DIR>          maps",
         LineKind::Entry,
         {"maps", Type::Folder, std::nullopt, std::nullopt}},
        {"12-14-2026  22:05                  77 cs office.bsp",
         LineKind::Entry,
         {"cs office.bsp", Type::File, std::nullopt, 77}},
        // Special bits, a device, a line ending in CR
        {"-rwsr-x--T   1 0 0 5 Jan  1  2020 odd.bsp",
         LineKind::Entry,
         {"odd.bsp", Type::File, 05750, 5}},
        {"crw-rw-rw-   1 0 0 1,   3 Dec 14 15:49 null.bsp",
         LineKind::Entry,
         {"null.bsp", Type::Other, 0666, 3}},
        {"-rw-r--r-- 1 0 0 12 Dec 14 15:49 crlf.bsp\r",
         LineKind::Entry,
         {"crlf.bsp", Type::File, 0644, 12}},
        // What is no entry of the folder
        {"total 24", LineKind::Ignored},
        {"", LineKind::Ignored},
        {"drwxr-xr-x    2 0        0            4096 Dec 14 15:49 .", LineKind::Ignored},
        {"drwxr-xr-x    2 0        0            4096 Dec 14 15:49 ..", LineKind::Ignored},
        {"-rw-r--r--    1 0        0              12 Dec 14 15:49 a/b.bsp", LineKind::Ignored},
        {"-rw-r--r--    1 0        0              12 Dec 14 15:49 a\0b.bsp"s, LineKind::Ignored},
        // What can't be read
        {"this is not a listing line", LineKind::Unparsable},
        {"-rw-r--r--    1 0        0              12 Dec 14", LineKind::Unparsable},
        {"?rw-r--r--    1 0        0              12 Dec 14 15:49 x.bsp", LineKind::Unparsable},
        {"-rw-r--r--    1 0        0             big Dec 14 15:49 x.bsp", LineKind::Unparsable},
        {"-rw-r--r--    1 0 0 99999999999999999999 Dec 14 15:49 x.bsp", LineKind::Unparsable},
        {"01-15-20  10:30AM                 12x4 x.bsp", LineKind::Unparsable},
    };
    expectParsed(rows, parseListLine);
}

TEST(FtpListing, MlsdLines) {
    // Fact names and values are read regardless of case, as Type=File shows. The name is
    // everything after the first "; ", so semicolons and spaces in it stay. A mode may be 0644 or
    // Python's 0o640. A link keeps no mode even when unix.mode says 0777, and OS.unix=slink: gives
    // the target. cdir and pdir are ignored, and a line with no type fact or no name is
    // unparsable.
    const std::vector<Row> rows = {
        {"type=file;size=12;modify=20261214155040;unix.mode=0644; de_dust2.bsp",
         LineKind::Entry,
         {"de_dust2.bsp", Type::File, 0644, 12}},
        // pyftpdlib writes the mode as Python does
        {"modify=20261214155040;size=27;type=file;unix.mode=0o640; mapcycle.txt",
         LineKind::Entry,
         {"mapcycle.txt", Type::File, 0640, 27}},
        {"modify=20261214155040;perm=flcdmpe;type=dir; maps",
         LineKind::Entry,
         {"maps", Type::Folder, std::nullopt, std::nullopt}},
        {"Type=File;Size=5; name with ; and spaces.bsp\r",
         LineKind::Entry,
         {"name with ; and spaces.bsp", Type::File, std::nullopt, 5}},
        {"type=OS.unix=symlink;size=10;unix.mode=0777; de_link.bsp",
         LineKind::Entry,
         {"de_link.bsp", Type::Link, std::nullopt, 10}},
        {"type=OS.unix=slink:/srv/Shared/X;size=10; de_link2.bsp",
         LineKind::Entry,
         {"de_link2.bsp", Type::Link, std::nullopt, 10, "/srv/Shared/X"}},
        {"type=cdir;modify=20261214155040; .", LineKind::Ignored},
        {"type=pdir;modify=20261214155040; ..", LineKind::Ignored},
        {"type=file;size=5; a/b.bsp", LineKind::Ignored},
        {"", LineKind::Ignored},
        {"size=5; untyped.bsp", LineKind::Unparsable},
        {"type=file;size=5;", LineKind::Unparsable},
    };
    expectParsed(rows, parseMlsdLine);
}

} // namespace
} // namespace rotaplan::ftp
