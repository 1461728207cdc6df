/*
 * Reads the lines of FTP folder listings into ListedEntry values. MLSD lines carry their facts by
 * name; LIST lines come in a Unix form, found by the date columns, or a Windows form starting with
 * a digit. Lines a parser knows but that name no entry, such as blank lines, "total" lines, the
 * folder itself or its parent, or names with a slash or NUL, give LineKind::Ignored. Lines in no
 * known form give the default ParsedLine.
 */
#include "remote/ftp/FtpListing.h"

#include "fs/AsciiCase.h"

#include <array>
#include <vector>

namespace rotaplan::ftp {

namespace {

// A token as offsets into the line, so later steps can take the rest of the line from a token's
// start or end.
struct Token {
    std::size_t begin;
    std::size_t end;
};

// Splits on spaces and tabs; runs of them count as one separator.
std::vector<Token> tokens(std::string_view line) {
    std::vector<Token> found;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t begin = line.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos)
            break;
        // find_first_of gives npos for the last token, so the end is clamped to the line's length.
        const std::size_t end = std::min(line.find_first_of(" \t", begin), line.size());
        found.push_back({begin, end});
        at = end;
    }
    return found;
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// At most 19 digits, which always fits in 64 bits; a 20-digit size is refused rather than wrapped.
std::optional<std::uint64_t> number(std::string_view digits) {
    if (!allDigits(digits) || digits.size() > 19)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
}

// Three-letter English month names, in any ASCII case.
bool isMonth(std::string_view text) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    for (const std::string_view month : kMonths) {
        if (fs::equalIgnoringAsciiCase(text, month))
            return true;
    }
    return false;
}

// "12:00" or "2020".
bool isTimeOrYear(std::string_view text) {
    // "12:00" and "2020" pass; "12:" and "20201" do not.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return text.size() == 4 && allDigits(text);
    return allDigits(text.substr(0, colon)) && allDigits(text.substr(colon + 1));
}

// "rw-r-----" and the like, with setuid, setgid and sticky bits.
std::optional<unsigned> permissionBits(std::string_view text) {
    if (text.size() < 9)
        return std::nullopt;
    // For "rwsr-x--T", the owner gives 0700 plus 04000 for s, the group 050, and the others only
    // 01000 for T, so the mode is 05750.
    unsigned mode = 0;
    for (std::size_t who = 0; who < 3; ++who) {
        const std::string_view triple = text.substr(who * 3, 3);
        const unsigned shift = static_cast<unsigned>(6 - who * 3);
        if (triple[0] != 'r' && triple[0] != '-')
            return std::nullopt;
        if (triple[1] != 'w' && triple[1] != '-')
            return std::nullopt;
        mode |= (triple[0] == 'r' ? 4u : 0u) << shift;
        mode |= (triple[1] == 'w' ? 2u : 0u) << shift;
        const char x = triple[2];
        const unsigned special = who == 2 ? 01000u : (who == 0 ? 04000u : 02000u);
        if (x == 'x' || x == 's' || x == 't')
            mode |= 1u << shift;
        else if (x != '-' && x != 'S' && x != 'T')
            return std::nullopt;
        if (x == 's' || x == 'S' || x == 't' || x == 'T')
            mode |= special;
    }
    return mode;
}

// A name that is not plain is dropped quietly instead of making the line unreadable.
ParsedLine entry(ListedEntry listed) {
    if (!isPlainName(listed.name))
        return {LineKind::Ignored, {}};
    return {LineKind::Entry, std::move(listed)};
}

ParsedLine parseUnixLine(std::string_view line, const std::vector<Token>& at) {
    const std::string_view permissions = line.substr(at[0].begin, at[0].end - at[0].begin);
    ListedEntry listed;
    // The first character of the permissions gives the kind; any other leaves the line unreadable.
    switch (permissions[0]) {
    case '-':
        listed.type = ListedEntry::Type::File;
        break;
    case 'd':
        listed.type = ListedEntry::Type::Folder;
        break;
    case 'l':
        listed.type = ListedEntry::Type::Link;
        break;
    case 'b':
    case 'c':
    case 'p':
    case 's':
        listed.type = ListedEntry::Type::Other;
        break;
    default:
        return {};
    }
    listed.mode = permissionBits(permissions.substr(1));
    if (!listed.mode)
        return {};
    const auto text = [&](std::size_t i) {
        return line.substr(at[i].begin, at[i].end - at[i].begin);
    };
    // Owner and group columns vary (some servers leave the group out): the date is what is
    // certain, with the size before it.
    for (std::size_t month = 2; month + 3 < at.size(); ++month) {
        if (!isMonth(text(month)) || !allDigits(text(month + 1)) || text(month + 1).size() > 2 ||
            !isTimeOrYear(text(month + 2)))
            continue;
        // For "-rw-r--r-- 1 user group 1234 Jan 15 12:00 de_x.bsp" the month is at token 5, so the
        // size is token 4, 1234, and the name is de_x.bsp.
        listed.size = number(text(month - 1));
        if (!listed.size)
            return {};
        // The name is the rest of the line after one separator, so names with spaces are kept
        // whole.
        std::string_view name = line.substr(at[month + 2].end + 1);
        if (listed.type == ListedEntry::Type::Link) {
            // Every link's bits are rwxrwxrwx: they are no file's mode.
            listed.mode.reset();
            // For "cfg -> ../cfg" the name becomes cfg and the target ../cfg.
            if (const std::size_t arrow = name.find(" -> "); arrow != std::string_view::npos) {
                listed.target.assign(name.substr(arrow + 4));
                name = name.substr(0, arrow);
            }
        }
        listed.name.assign(name);
        return entry(std::move(listed));
    }
    return {};
}

// "01-15-20  10:30AM       <DIR>          maps", "01-15-2020  22:30  1234 de_x.bsp".
ParsedLine parseWindowsLine(std::string_view line, const std::vector<Token>& at) {
    const auto text = [&](std::size_t i) {
        return line.substr(at[i].begin, at[i].end - at[i].begin);
    };
    const std::string_view date = text(0);
    // The date must read as two digits, a dash, two digits, a dash, then digits, as in "01-15-20"
    // or "01-15-2020".
    if (at.size() < 4 || date.size() < 8 || date[2] != '-' || date[5] != '-' ||
        !allDigits(date.substr(0, 2)) || !allDigits(date.substr(3, 2)) ||
        !allDigits(date.substr(6)))
        return {};
    std::string_view time = text(1);
    // "10:30AM" is checked as "10:30"; a time with no colon is refused, since a bare year is no
    // time here.
    if (time.ends_with("AM") || time.ends_with("PM"))
        time.remove_suffix(2);
    if (time.find(':') == std::string_view::npos || !isTimeOrYear(time))
        return {};
    ListedEntry listed;
    if (text(2) == "<DIR>") {
        listed.type = ListedEntry::Type::Folder;
    } else {
        listed.type = ListedEntry::Type::File;
        listed.size = number(text(2));
        if (!listed.size)
            return {};
    }
    // The name runs from the fourth token to the end of the line, keeping its inner spaces.
    listed.name.assign(line.substr(at[3].begin));
    return entry(std::move(listed));
}

} // namespace

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

ParsedLine parseMlsdLine(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (line.empty())
        return {LineKind::Ignored, {}};
    // The facts come before the first space and the name after it, so a name may hold spaces and
    // semicolons.
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return {};
    ListedEntry listed;
    bool typed = false;
    // For "type=file;size=1234; de_x.bsp" the facts give a File of 1234 bytes; a fact without '='
    // is skipped.
    for (std::string_view facts = line.substr(0, space); !facts.empty();) {
        const std::size_t end = std::min(facts.find(';'), facts.size());
        const std::string_view fact = facts.substr(0, end);
        facts.remove_prefix(std::min(end + 1, facts.size()));
        const std::size_t equals = fact.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Keys and values are compared in lower case.
        const std::string key = fs::lowerAscii(std::string(fact.substr(0, equals)));
        const std::string value = fs::lowerAscii(std::string(fact.substr(equals + 1)));
        if (key == "type") {
            typed = true;
            if (value == "file") {
                listed.type = ListedEntry::Type::File;
            } else if (value == "dir") {
                listed.type = ListedEntry::Type::Folder;
            } else if (value == "cdir" || value == "pdir") {
                return {LineKind::Ignored, {}};
            } else if (value == "os.unix=symlink") {
                listed.type = ListedEntry::Type::Link;
            } else if (value.starts_with("os.unix=slink:")) {
                listed.type = ListedEntry::Type::Link;
                // The target is cut from the fact as sent, so its case is kept.
                listed.target.assign(
                    fact.substr(equals + 1 + std::string_view("os.unix=slink:").size()));
            }
        } else if (key == "size") {
            listed.size = number(value);
        } else if (key == "unix.mode") {
            // pyftpdlib writes Python's "0o644".
            const std::string octal = value.starts_with("0o") ? value.substr(2) : value;
            // "0o644" and "644" both give 0644; more than five digits or a non-octal digit leaves
            // the mode unset, and only the low twelve bits are kept.
            if (!octal.empty() && octal.size() <= 5 &&
                octal.find_first_not_of("01234567") == std::string::npos)
                listed.mode = static_cast<unsigned>(std::stoul(octal, nullptr, 8)) & 07777u;
        }
    }
    // A line with no type fact is unreadable; an unknown type value leaves the entry's default
    // kind.
    if (!typed)
        return {};
    if (listed.type == ListedEntry::Type::Link)
        listed.mode.reset();
    listed.name.assign(line.substr(space + 1));
    return entry(std::move(listed));
}

ParsedLine parseListLine(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const std::vector<Token> at = tokens(line);
    if (at.empty())
        return {LineKind::Ignored, {}};
    // The "total 42" line some servers put first is no entry.
    if (at.size() == 2 && line.substr(at[0].begin, at[0].end - at[0].begin) == "total")
        return {LineKind::Ignored, {}};
    // Both LIST forms need at least four tokens; fewer make the line unreadable.
    if (at.size() < 4)
        return {};
    const char first = line[at[0].begin];
    // A Windows line starts with its date; a Unix line starts with its permissions.
    if (first >= '0' && first <= '9')
        return parseWindowsLine(line, at);
    return parseUnixLine(line, at);
}

} // namespace rotaplan::ftp
