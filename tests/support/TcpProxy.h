#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace rotaplan::testing {

// A TCP relay on 127.0.0.1 to a port, for one connection at a time, that can cut the connection
// after some bytes from the client or stop relaying altogether.
class TcpProxy {
public:
    explicit TcpProxy(int targetPort);
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;
    ~TcpProxy();

    int port() const { return port_; }
    // Closes both sides once this many more bytes came from the client; the next connection
    // is relayed whole.
    void cutAfterClientBytes(std::size_t bytes);
    // Relays nothing more, keeping both sides open.
    void stall() { stalled_ = true; }

private:
    void run();
    void relay(int client, int server);

    int targetPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> stalled_{false};
    std::atomic<std::size_t> clientBytes_{0};
    std::atomic<std::size_t> cutAt_{static_cast<std::size_t>(-1)};
    std::thread thread_;
};

} // namespace rotaplan::testing
