#pragma once

#include <string>

namespace rotaplan::ftp {

// Whether the passwords of the user's netrc may be used, as FTP clients judge it: a file others
// can read is used with a warning; one others can write (or another user owns) is not used,
// since whoever writes it chooses what is sent, and to which server.
struct NetrcCheck {
    enum class Trust { Used, ReadableByOthers, WritableByOthers };
    std::string path; // the file curl reads: the one given, else ~/.netrc
    Trust trust = Trust::Used;
};

NetrcCheck checkNetrc(const std::string& givenPath);

} // namespace rotaplan::ftp
