/*
 * Starts a private ssh-agent as a child process on a socket in the object's TempDir and points
 * SSH_AUTH_SOCK at it for the object's lifetime. The constructor saves the old value first, so the
 * destructor can restore it, or unset the variable, before stopping the agent. When the binary is
 * missing or no socket appears, refusal_ says why and the variable is left as it was.
 */
#include "tests/sftp/SshAgent.h"

#include "tests/sftp/SshServer.h"
#include "tests/support/LocalServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan::testing {

namespace {

constexpr const char* kSshAgent = "/usr/bin/ssh-agent";
constexpr const char* kSocketVariable = "SSH_AUTH_SOCK";

} // namespace

SshAgent::SshAgent() : socket_(folder_.file("agent.sock")) {
    if (const char* value = std::getenv(kSocketVariable))
        previous_ = value;
    if (!std::filesystem::exists(kSshAgent)) {
        refusal_ = std::string(kSshAgent) + " is missing (Debian's openssh-client)";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // In the foreground, so that it is this child and ends with it.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::execl(kSshAgent, kSshAgent, "-D", "-a", socket_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Polls up to 100 times at 20 ms, about 2 s, because the socket appears only once the agent
    // has started.
    for (int tries = 0; tries < 100 && !std::filesystem::exists(socket_); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!std::filesystem::exists(socket_)) {
        refusal_ = "ssh-agent made no socket at " + socket_;
        return;
    }
    ::setenv(kSocketVariable, socket_.c_str(), 1);
}

SshAgent::~SshAgent() {
    if (previous_)
        ::setenv(kSocketVariable, previous_->c_str(), 1);
    else
        ::unsetenv(kSocketVariable);
    // pid_ stays -1 when the binary was missing, so no kill is sent; waitpid reaps the agent after
    // SIGTERM.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

void SshAgent::add(const std::string& keyFile) const {
    // The socket is named on ssh-add's own command line, so the key goes to this agent whatever
    // the environment holds.
    runCommand("SSH_AUTH_SOCK='" + socket_ + "' ssh-add -q '" + keyFile + "' 2>&1");
}

} // namespace rotaplan::testing
