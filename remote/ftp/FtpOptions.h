#pragma once

#include "remote/common/RemoteBounds.h"

#include <chrono>
#include <string>

namespace rotaplan::ftp {

// How game folders over FTP and FTPS are reached.
struct FtpOptions {
    // Trust a certificate the system's authorities do not without asking, and remember it.
    bool acceptNewCertificate = false;
    // Said after the refusal of an untrusted certificate: how this program lets the user accept
    // it.
    std::string untrustedCertificateAdvice;
    // The file that remembers accepted certificates, a line per host:port; empty to remember
    // none beyond this folder's life.
    std::string knownCertificatesPath;
    // The user's netrc; empty for ~/.netrc.
    std::string netrcPath;
    // The authorities' certificates; empty for the system's.
    std::string authoritiesFile;
    // How long connecting may take, and how long a server may go without answering or a
    // transfer without moving; an operation may take as long and the time its bytes take at the
    // slowest rate accepted.
    std::chrono::milliseconds connectLimit{20000};
    std::chrono::milliseconds stallLimit{20000};
    // What one listing of a folder may hold.
    remote::ListingLimits listingLimits;
};

} // namespace rotaplan::ftp
