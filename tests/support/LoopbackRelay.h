#pragma once

#include <atomic>
#include <functional>

namespace rotaplan::testing {

// A socket listening on 127.0.0.1 at a port the system chose, given in `port`. Throws
// std::runtime_error when none can be had.
int listenOnLoopback(int& port);

// Until `stopping`, accepts each connection on the listener, connects it to the target port of
// 127.0.0.1 and hands both ends to `relay`; closes them once it returns.
void relayConnections(int listener, int targetPort, const std::atomic<bool>& stopping,
                      const std::function<void(int client, int server)>& relay);

} // namespace rotaplan::testing
