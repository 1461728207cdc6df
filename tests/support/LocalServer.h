#pragma once

#include <string>

#include <sys/types.h>

namespace rotaplan::testing {

// A TCP port on 127.0.0.1 that no one listens on just now.
int freePort();
// Whether something accepts connections on the port of 127.0.0.1.
bool accepts(int port);
// Waits up to 5 s for the server process to accept connections on the port. False when it
// ended first, which it has then been reaped (`server` becomes -1), or never listened.
bool waitUntilListening(int port, pid_t& server);
// The output of a shell command; throws std::runtime_error when it fails.
std::string runCommand(const std::string& command);

} // namespace rotaplan::testing
