#pragma once

#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace rotaplan::testing {

// An SFTP server of the test's own on 127.0.0.1: paramiko (Debian's python3-paramiko) serving
// this machine's paths to the key of its client folder, with habits OpenSSH lacks. Stopped when
// destroyed.
class ParamikoServer {
public:
    struct Habits {
        // Answers a read with at most this many bytes; 0 as many as asked for.
        std::size_t readCap = 0;
        // Reports each file this many bytes larger than it is (smaller, when negative).
        int sizeOffset = 0;
        // Lists every folder without end; slowly, an entry at a time, else a hundred at once.
        EndlessListings endlessListings = {};
    };

    explicit ParamikoServer(Habits habits);
    ParamikoServer(const ParamikoServer&) = delete;
    ParamikoServer& operator=(const ParamikoServer&) = delete;
    ~ParamikoServer();

    // Empty when running; else why the machine refuses, for GTEST_SKIP.
    const std::string& refusal() const { return refusal_; }
    int port() const { return port_; }
    // The client's folder: a key the server lets in and a known_hosts that knows the server.
    std::string sshDirectory() const { return root_.file("client"); }
    // The address of a folder of this machine on the server.
    std::string address(const std::string& folder) const;

private:
    TempDir root_;
    std::string refusal_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace rotaplan::testing
