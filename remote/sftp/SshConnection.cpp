/*
 * Opens one SSH session with its SFTP channel. The constructor connects, checks the host key, logs
 * in and starts SFTP. On any failure it frees what it made before rethrowing, since the destructor
 * will not run. usable and lastError ask the watchdog first, so a connection given up for a stall
 * reads as unusable and reports why.
 */
#include "remote/sftp/SshConnection.h"

#include "fs/AccessError.h"
#include "remote/sftp/HostKeyCheck.h"

namespace rotaplan::sftp {

namespace {

const char* sftpErrorText(int code) {
    switch (code) {
    case SSH_FX_EOF:
        return "End of file";
    case SSH_FX_NO_SUCH_FILE:
        return "No such file or directory";
    case SSH_FX_PERMISSION_DENIED:
        return "Permission denied";
    case SSH_FX_BAD_MESSAGE:
        return "Bad message";
    case SSH_FX_NO_CONNECTION:
    case SSH_FX_CONNECTION_LOST:
        return "Connection lost";
    case SSH_FX_OP_UNSUPPORTED:
        return "Operation unsupported";
    case SSH_FX_FILE_ALREADY_EXISTS:
        return "File exists";
    default:
        break;
    }
    // Any other code, SSH_FX_FAILURE among them, reads as "Failure".
    return "Failure";
}

} // namespace

SshConnection::SshConnection(const std::string& address, const RemoteAddress& remote,
                             Prompter& prompter, const SftpOptions& options,
                             remote::OperationClock& clock)
    : address_(address), options_(options), watchdog_(options.stallLimit, clock),
      asking_(prompter, watchdog_) {
    ssh_ = ssh_new();
    if (ssh_ == nullptr)
        throw AccessError("Out of memory");
    try {
        connect(remote);
        openSftp();
    } catch (...) {
        // sftp_ is still null when the failure came before openSftp.
        if (sftp_ != nullptr)
            sftp_free(sftp_);
        ssh_disconnect(ssh_);
        ssh_free(ssh_);
        throw;
    }
}

SshConnection::~SshConnection() {
    sftp_free(sftp_);
    ssh_disconnect(ssh_);
    ssh_free(ssh_);
}

void SshConnection::connect(const RemoteAddress& remote) {
    auto fail = [&](const std::string& what) {
        throw AccessError(address_ + ": " + what + ": " + ssh_get_error(ssh_));
    };
    // The stall limit in milliseconds rounded up to whole seconds: 20000 gives 20, 1500 gives 2.
    const long seconds = static_cast<long>((options_.stallLimit.count() + 999) / 1000);
    ssh_options_set(ssh_, SSH_OPTIONS_HOST, remote.host.c_str());
    if (!options_.sshDirectory.empty())
        ssh_options_set(ssh_, SSH_OPTIONS_SSH_DIR, options_.sshDirectory.c_str());
    // The configuration is read after the host is set, so its per-host entries apply.
    if (ssh_options_parse_config(ssh_, nullptr) != SSH_OK)
        fail("cannot read the OpenSSH configuration");
    // What the address says wins over the configuration.
    if (remote.port != 0) {
        const unsigned port = remote.port;
        ssh_options_set(ssh_, SSH_OPTIONS_PORT, &port);
    }
    if (!remote.user.empty())
        ssh_options_set(ssh_, SSH_OPTIONS_USER, remote.user.c_str());
    ssh_options_set(ssh_, SSH_OPTIONS_TIMEOUT, &seconds);
    // Requests wait for their answers: Nagle's delay on each would add up, as OpenSSH knows.
    const int noDelay = 1;
    ssh_options_set(ssh_, SSH_OPTIONS_NODELAY, &noDelay);
    asking_.installIn(ssh_);
    if (ssh_connect(ssh_) != SSH_OK)
        fail("cannot connect");
    // The socket exists only once connected; from here the watchdog can give up a stalled call.
    watchdog_.watch(ssh_get_fd(ssh_));
    // Host-key check and login run as one watched call; questions to the user pause it.
    const StallWatchdog::Call call(watchdog_);
    checkHostKey(ssh_, address_, asking_, options_);
    authenticate(ssh_, address_, asking_);
}

void SshConnection::openSftp() {
    const StallWatchdog::Call call(watchdog_);
    sftp_ = sftp_new(ssh_);
    if (sftp_ == nullptr)
        throw AccessError(address_ + ": cannot start SFTP: " + ssh_get_error(ssh_));
    if (sftp_init(sftp_) != SSH_OK)
        throw AccessError(address_ + ": cannot start SFTP: " + lastError());
}

// A fired watchdog makes the connection unusable even while the socket is still open.
bool SshConnection::usable() const { return !watchdog_.fired() && ssh_is_connected(ssh_) != 0; }

bool SshConnection::offers(const char* extension, const char* version) const {
    return sftp_extension_supported(sftp_, extension, version) != 0;
}

std::string SshConnection::lastError() const {
    // A stall reason wins, then a lost session, then the SFTP status of the last call.
    if (watchdog_.fired())
        return watchdog_.whyFired();
    if (ssh_is_connected(ssh_) == 0 || sftp_ == nullptr)
        return std::string("Connection lost: ") + ssh_get_error(ssh_);
    return sftpErrorText(sftp_get_error(sftp_));
}

} // namespace rotaplan::sftp
