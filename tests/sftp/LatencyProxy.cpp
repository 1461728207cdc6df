/*
 * Relays one TCP connection at a time from a loopback listener to the target port, delaying each
 * direction by delay_. A thread runs relayConnections. For each connection, two receive threads
 * stamp what they read with a due time and queue it on a Line. Two deliver threads sleep until
 * each piece is due and send it on, and an empty piece carries a close through the same delay.
 * receive and deliver share serverSpoke_ to count the client's turns.
 */
#include "tests/sftp/LatencyProxy.h"

#include "tests/support/LoopbackRelay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rotaplan::testing {

namespace {

// Pieces go out as they come due, not held for Nagle's algorithm.
void sendAtOnce(int socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

LatencyProxy::LatencyProxy(int targetPort, std::chrono::milliseconds delay)
    : targetPort_(targetPort), delay_(delay) {
    listener_ = listenOnLoopback(port_);
    // Started only after listener_ is set, since run passes it to relayConnections.
    thread_ = std::thread([this] { run(); });
}

LatencyProxy::~LatencyProxy() {
    // Set before the shutdowns, which wake the accept and end the reads. Each read's empty piece
    // in turn ends its deliver thread, so join returns.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // Read once into a local, since relay sets the atomics back to -1 when the connection ends.
    if (const int client = client_; client >= 0)
        ::shutdown(client, SHUT_RDWR);
    if (const int server = server_; server >= 0)
        ::shutdown(server, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

void LatencyProxy::run() {
    relayConnections(listener_, targetPort_, stopping_,
                     [this](int client, int server) { relay(client, server); });
}

void LatencyProxy::relay(int client, int server) {
    sendAtOnce(client);
    sendAtOnce(server);
    client_ = client;
    server_ = server;
    // Reset for each connection so a reply from an earlier connection cannot start a turn.
    serverSpoke_ = false;
    lastTurn_ = {};
    Line up, down;
    std::thread threads[] = {
        std::thread([&] { receive(client, up, true); }),
        std::thread([&] { deliver(server, up, false); }),
        std::thread([&] { receive(server, down, false); }),
        std::thread([&] { deliver(client, down, true); }),
    };
    for (std::thread& thread : threads)
        thread.join();
    client_ = -1;
    server_ = -1;
}

void LatencyProxy::receive(int from, Line& line, bool fromClient) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        const Clock::time_point now = Clock::now();
        // exchange clears the flag even when the turn comes too soon, so each reply from the
        // server starts at most one turn. With a 100 ms delay, answers sent 10 ms apart count
        // once.
        if (fromClient && n > 0 && serverSpoke_.exchange(false) && now - lastTurn_ >= delay_) {
            ++turns_;
            lastTurn_ = now;
        }
        {
            const std::lock_guard lock(line.mutex);
            // A read of 0 or less queues an empty piece, due after the delay like data, and ends
            // this thread.
            line.pieces.push_back(
                {now + delay_, std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0)});
        }
        line.arrived.notify_one();
        if (n <= 0)
            return;
    }
}

void LatencyProxy::deliver(int to, Line& line, bool toClient) {
    for (;;) {
        Line::Piece piece;
        {
            std::unique_lock lock(line.mutex);
            line.arrived.wait(lock, [&] { return !line.pieces.empty(); });
            const Clock::time_point due = line.pieces.front().due;
            // Unlocked while sleeping so receive can keep queuing. Only this thread pops, and due
            // times only grow, so the front is still the piece waited for.
            lock.unlock();
            std::this_thread::sleep_until(due);
            lock.lock();
            piece = std::move(line.pieces.front());
            line.pieces.pop_front();
        }
        if (piece.bytes.empty()) {
            ::shutdown(to, SHUT_WR);
            return;
        }
        // Loops because send may take only part of the piece; MSG_NOSIGNAL turns a closed peer
        // into an error rather than SIGPIPE.
        for (std::size_t done = 0; done < piece.bytes.size();) {
            const ssize_t m =
                ::send(to, piece.bytes.data() + done, piece.bytes.size() - done, MSG_NOSIGNAL);
            // Shutting both ways lets the reader on this socket see its end; the rest of the piece
            // is dropped.
            if (m <= 0) {
                ::shutdown(to, SHUT_RDWR);
                break;
            }
            done += static_cast<std::size_t>(m);
        }
        // Marks that server data reached the client, so the client's next send can count as a
        // turn.
        if (toClient)
            serverSpoke_ = true;
    }
}

} // namespace rotaplan::testing
