/*
 * Runs a relay thread that accepts loopback connections through relayConnections and copies bytes
 * both ways between each client and the target port. The test thread steers relay through shared
 * atomics: stalled_ pauses copying, and cutAt_ measured against clientBytes_ ends a connection at
 * a chosen client byte count. The destructor stops the thread before the listening socket is
 * closed.
 */
#include "tests/support/TcpProxy.h"

#include "tests/support/LoopbackRelay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rotaplan::testing {

TcpProxy::TcpProxy(int targetPort) : targetPort_(targetPort) {
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy() {
    // Setting stopping_ and shutting the listener down before join lets run's loop end; relay
    // notices stopping_ within one 100 ms poll or one 50 ms stall sleep.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

void TcpProxy::cutAfterClientBytes(std::size_t bytes) { cutAt_ = clientBytes_ + bytes; }

void TcpProxy::run() {
    relayConnections(listener_, targetPort_, stopping_,
                     [this](int client, int server) { relay(client, server); });
}

void TcpProxy::relay(int client, int server) {
    char buffer[16384];
    while (!stopping_) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (stalled_ || ::poll(ends, 2, 100) <= 0) {
            if (stalled_)
                ::usleep(50'000);
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if ((ends[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const int from = i == 0 ? client : server;
            const int to = i == 0 ? server : client;
            std::size_t wanted = sizeof buffer;
            // Only reads from the client are clamped. With clientBytes_ at 100 and cutAt_ at 110,
            // at most 10 bytes are read. While cutAt_ holds its maximum, the difference is larger
            // than the buffer, so nothing is clamped.
            if (i == 0 && cutAt_ - clientBytes_ < wanted)
                wanted = cutAt_ - clientBytes_;
            // The cut point is reached: cutAt_ goes back to its maximum before returning, which
            // ends this connection's relay and leaves the next connection uncut.
            if (wanted == 0) {
                cutAt_ = static_cast<std::size_t>(-1);
                return;
            }
            const ssize_t n = ::read(from, buffer, wanted);
            if (n <= 0)
                return;
            if (i == 0)
                clientBytes_ += static_cast<std::size_t>(n);
            for (ssize_t done = 0; done < n;) {
                const ssize_t m =
                    ::send(to, buffer + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
                if (m <= 0)
                    return;
                done += m;
            }
        }
    }
}

} // namespace rotaplan::testing
