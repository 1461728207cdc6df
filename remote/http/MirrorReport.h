#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rotaplan::http {

// A file a player may need: its path in the game folder, '/'-separated ("maps/de_x.bsp",
// "sound/ambience/x.wav"), in the letter case of the file there, and that file's size.
struct MirrorFile {
    std::string path;
    std::uint64_t size = 0;
};

enum class MirrorFault {
    // The mirror answered with an error (`status`), and no other letter case answers.
    Missing,
    // The path answers an error but `otherName` answers: a server that tells letter case apart.
    LetterCase,
    // An HTML page (a listing, an error page answered as 200) where the file should be.
    HtmlPage,
    // The mirror's file has `mirrorSize` bytes, the game folder's another number.
    SizeDiffers,
    // The mirror sends the client to `redirectTarget`, on another host.
    RedirectedElsewhere,
    // No answer came (`detail` says why): the client would wait for it as long.
    NoAnswer,
    // The client sends the name unencoded, and a blank, '?', '#', '%' or a control character
    // in it makes the request ask for another path or none: the client can't get it this way.
    Unrequestable,
};

struct MirrorFinding {
    // The file's place in the list asked about, and its path.
    std::size_t file = 0;
    std::string path;
    MirrorFault fault = MirrorFault::Missing;
    // The URL asked for.
    std::string url;
    // The HTTP status of the answer that shows the fault; 0 where none came.
    long status = 0;
    std::string otherName;
    std::uint64_t mirrorSize = 0;
    std::string redirectTarget;
    std::string detail;
};

enum class MirrorUnreachable {
    // The address is no http:// or https:// URL libcurl can take.
    BadAddress,
    // The host name is unknown, or nothing accepts connections at the port.
    NoConnection,
    // The TLS handshake failed: mostly a certificate no authority vouches for, or for another
    // host.
    Tls,
    // Connections are taken but not one request was answered in time.
    NoAnswer,
};

struct MirrorReport {
    // When set, nothing was learnt of any file, and `findings` holds only what needs no mirror.
    std::optional<MirrorUnreachable> unreachable;
    // What libcurl said of it.
    std::string unreachableDetail;
    // One per file with a fault, in the order of the files.
    std::vector<MirrorFinding> findings;
};

} // namespace rotaplan::http
