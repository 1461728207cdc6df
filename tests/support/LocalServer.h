#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace rotaplan::testing {

// The habit the tests' Python servers share of listing every folder without end: as fast as
// they can, or a piece at a time, the delay before each, where one is given.
struct EndlessListings {
    bool on = false;
    std::chrono::milliseconds delay{0};

    // The servers' options for it, added to the command.
    void addTo(std::vector<std::string>& command) const;
};

// A TCP port on 127.0.0.1 that no one listens on just now.
int freePort();
// Whether something accepts connections on the port of 127.0.0.1.
bool accepts(int port);
// Waits up to 5 s for the server process to accept connections on the port. False when it
// ended first, which it has then been reaped (`server` becomes -1), or never listened.
bool waitUntilListening(int port, pid_t& server);
// The output of a shell command; throws std::runtime_error when it fails.
std::string runCommand(const std::string& command);
// Runs the program with its standard error, and its standard output unless `outputPipe` is one,
// to the file `log`; its process id.
pid_t spawnProgram(const std::vector<std::string>& command, const std::string& log,
                   int outputPipe = -1);
// Runs a server that prints the port it listens on as its first line; the port, or 0 when it
// printed none. `server` is its process id.
int spawnServerTellingPort(const std::vector<std::string>& command, const std::string& log,
                           pid_t& server);

} // namespace rotaplan::testing
