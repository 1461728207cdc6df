#pragma once

#include "remote/sftp/SshConnection.h"

#include <libssh/libssh.h>

#include <string>

namespace rotaplan::sftp {

// OpenSSH's posix-rename@openssh.com, which replaces the target in one step. libssh 0.10 sends
// only the version 3 rename, which refuses an existing target, and has no call for extensions:
// this speaks SFTP on a second channel of the same connection, opened on first use.
class PosixRename {
public:
    explicit PosixRename(SshConnection& connection) : connection_(connection) {}
    PosixRename(const PosixRename&) = delete;
    PosixRename& operator=(const PosixRename&) = delete;
    ~PosixRename();

    // The SFTP status code: 0 (SSH_FX_OK) when `from` now has the name `to`; -1 when the
    // channel failed.
    int rename(const std::string& from, const std::string& to);

private:
    bool open();
    bool send(const std::string& payload);
    bool receive(std::string& payload);

    SshConnection& connection_;
    ssh_channel channel_ = nullptr;
    std::uint32_t nextId_ = 1;
};

} // namespace rotaplan::sftp
