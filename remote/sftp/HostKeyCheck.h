#pragma once

#include "remote/sftp/SftpOptions.h"
#include "remote/sftp/SshAuthentication.h"

#include <libssh/libssh.h>

#include <string>

namespace rotaplan::sftp {

// The server's key and fingerprint as OpenSSH prints them, for the connected session.
HostKeyFacts hostKeyFacts(ssh_session session);

// Checks the connected server's key against known_hosts. A new host is trusted when the options
// say so or the user accepts it, and then recorded; a changed key, a key marked "@revoked", and
// a host whose keys a "@cert-authority" vouches for (whose certificates libssh can't check) are
// always refused. Throws AccessError naming the address.
void checkHostKey(ssh_session session, const std::string& address, SecretAsking& asking,
                  const SftpOptions& options);

} // namespace rotaplan::sftp
