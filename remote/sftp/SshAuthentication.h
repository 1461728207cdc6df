#pragma once

#include "core/folders/Prompter.h"
#include "remote/sftp/StallWatchdog.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <optional>
#include <string>

namespace rotaplan::sftp {

// The user's side of a login: the prompter asked with the watchdog paused, and libssh's
// questions for the passphrase of a key file passed on to it. Lives as long as the session it is
// installed in, which keeps a pointer to it.
class SecretAsking {
public:
    SecretAsking(Prompter& prompter, StallWatchdog& watchdog);
    SecretAsking(const SecretAsking&) = delete;
    SecretAsking& operator=(const SecretAsking&) = delete;

    void installIn(ssh_session session);
    std::optional<std::string> secret(const SecretQuestion& question);
    void refused(const std::string& account);
    bool acceptNewHostKey(const HostKeyFacts& facts);
    // Whether the user gave nothing when asked, and why.
    bool declined() const { return declined_; }
    std::string whyDeclined() const { return prompter_.whyNoSecret(); }

private:
    Prompter& prompter_;
    StallWatchdog& watchdog_;
    bool declined_ = false;
    ssh_callbacks_struct callbacks_{};
};

// The login of the session, "sftp://user@host:port": a password is remembered under it.
std::string accountOf(ssh_session session);

// Logs in as OpenSSH does: ssh-agent and key files (a passphrase asked for when needed), then
// keyboard-interactive and password, asked for at most three times; a password as the secret of
// "sftp://user@host:port". Throws AccessError "<address>: Permission denied (methods)." when
// nothing is accepted.
void authenticate(ssh_session session, const std::string& address, SecretAsking& asking);

} // namespace rotaplan::sftp
