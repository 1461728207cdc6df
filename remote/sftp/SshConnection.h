#pragma once

#include "core/folders/Prompter.h"
#include "core/folders/RemoteAddress.h"
#include "remote/sftp/SftpOptions.h"
#include "remote/sftp/SshAuthentication.h"
#include "remote/sftp/StallWatchdog.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <string>

namespace rotaplan::sftp {

// One authenticated SSH connection and its SFTP session, used by one thread at a time. Every
// failure is thrown as AccessError naming the address.
class SshConnection {
public:
    // Connects, checks the host key and logs in, asking `prompter` for what it needs. Calls are
    // bounded by the operations of `clock` too.
    SshConnection(const std::string& address, const RemoteAddress& remote, Prompter& prompter,
                  const SftpOptions& options, remote::OperationClock& clock);
    SshConnection(const SshConnection&) = delete;
    SshConnection& operator=(const SshConnection&) = delete;
    ~SshConnection();

    ssh_session ssh() const { return ssh_; }
    sftp_session sftp() const { return sftp_; }
    StallWatchdog& watchdog() { return watchdog_; }
    // False once the connection is lost or given up.
    bool usable() const;
    // Whether the server offers the SFTP extension.
    bool offers(const char* extension, const char* version) const;

    // Why the last SFTP call failed, as a sentence.
    std::string lastError() const;

private:
    void connect(const RemoteAddress& remote);
    void openSftp();

    const std::string address_;
    const SftpOptions& options_;
    StallWatchdog watchdog_;
    SecretAsking asking_;
    ssh_session ssh_ = nullptr;
    sftp_session sftp_ = nullptr;
};

} // namespace rotaplan::sftp
