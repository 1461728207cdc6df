#pragma once

#include <string>

namespace rotaplan::testing {

// A TCP port on 127.0.0.1 that no one listens on just now.
int freePort();
// Whether something accepts connections on the port of 127.0.0.1.
bool accepts(int port);
// The output of a shell command; throws std::runtime_error when it fails.
std::string runCommand(const std::string& command);

} // namespace rotaplan::testing
