/*
 * Runs the tests' SFTP server under Python with paramiko as a child on 127.0.0.1. It makes a host
 * key and a client key, passes the habits as flags, and writes a known_hosts entry so the client
 * accepts the host key. Any missing piece leaves a refusal instead of a server, and the destructor
 * stops the child.
 */
#include "tests/sftp/ParamikoServer.h"

#include "tests/support/LocalServer.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <sys/wait.h>

namespace rotaplan::testing {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Single quotes make the shell pass the key path as one word.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

ParamikoServer::ParamikoServer(Habits habits) {
    if (!std::filesystem::exists(kPython) ||
        std::system((std::string(kPython) + " -c 'import paramiko' 2>/dev/null").c_str()) != 0) {
        refusal_ = "paramiko is missing (Debian's python3-paramiko)";
        return;
    }
    const std::string hostKey = root_.file("host_ed25519");
    const std::string clientKey = sshDirectory() + "/id_ed25519";
    try {
        std::filesystem::create_directories(sshDirectory());
        // Both keys are made without a passphrase.
        runCommand("ssh-keygen -q -t ed25519 -N '' -f " + quoted(hostKey));
        runCommand("ssh-keygen -q -t ed25519 -N '' -f " + quoted(clientKey));
    } catch (const std::exception& error) {
        refusal_ = error.what();
        return;
    }
    std::vector<std::string> command{kPython,        ROTAPLAN_SFTP_TEST_SERVER,
                                     "--host-key",   hostKey,
                                     "--client-key", clientKey + ".pub"};
    // Flags are added only for habits that differ from their zero defaults.
    if (habits.readCap > 0)
        command.insert(command.end(), {"--read-cap", std::to_string(habits.readCap)});
    if (habits.sizeOffset != 0)
        command.insert(command.end(), {"--size-offset", std::to_string(habits.sizeOffset)});
    habits.endlessListings.addTo(command);
    port_ = spawnServerTellingPort(command, root_.file("log"), pid_);
    if (port_ == 0 || !waitUntilListening(port_, pid_)) {
        refusal_ = "paramiko did not start: see " + root_.file("log");
        return;
    }
    const std::string publicKey = readBytes(hostKey + ".pub");
    writeBytes(sshDirectory() + "/known_hosts",
               "[127.0.0.1]:" + std::to_string(port_) + " " +
                   publicKey.substr(0, publicKey.find(' ', publicKey.find(' ') + 1)) + "\n");
}

ParamikoServer::~ParamikoServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string ParamikoServer::address(const std::string& folder) const {
    return "sftp://root@127.0.0.1:" + std::to_string(port_) + folder;
}

} // namespace rotaplan::testing
