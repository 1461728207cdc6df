/*
 * Loopback plumbing for tests that sit between a client and a server. listenOnLoopback opens a
 * listener on a system-chosen port of 127.0.0.1. relayConnections then serves its connections one
 * at a time: each accepted client is paired with a fresh connection to the target port and handed
 * to the relay callback. The next connection is accepted only after that callback returns.
 */
#include "tests/support/LoopbackRelay.h"

#include <cstdint>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rotaplan::testing {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

} // namespace

int listenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    // Port 0 lets the system choose; up to 4 pending connections may queue.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return listener;
}

void relayConnections(int listener, int targetPort, const std::atomic<bool>& stopping,
                      const std::function<void(int client, int server)>& relay) {
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        // The 100 ms poll timeout makes the loop check `stopping` at least that often, even while
        // no client arrives.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in target = loopback(targetPort);
        // When the target refuses the connection, the client is closed without calling the relay.
        if (::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
            relay(client, server);
        ::close(server);
        ::close(client);
    }
}

} // namespace rotaplan::testing
