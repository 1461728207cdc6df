#pragma once

#include "remote/common/RemoteBounds.h"

#include <chrono>
#include <string>

namespace rotaplan::sftp {

// How remote game folders are reached.
struct SftpOptions {
    // Trust a host whose key is not yet known without asking, and record its key, as OpenSSH's
    // StrictHostKeyChecking=accept-new does.
    bool acceptNewHostKey = false;
    // Said after the refusal of an unknown host: how this program lets the user accept it.
    std::string unknownHostAdvice;
    // How long a call may go without an answer before the connection is given up; an operation
    // may take as long and the time its bytes take at the slowest rate accepted.
    std::chrono::milliseconds stallLimit{20000};
    // What one listing of a folder may hold.
    remote::ListingLimits listingLimits;
    // The folder of the OpenSSH config, known_hosts and key files; empty for ~/.ssh.
    std::string sshDirectory;
    // Off to replace the file by the backup sequence even where the server renames atomically.
    bool atomicRename = true;
};

} // namespace rotaplan::sftp
