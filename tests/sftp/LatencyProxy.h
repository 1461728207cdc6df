#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace rotaplan::testing {

// A TCP relay on 127.0.0.1 to a port, for one connection at a time, that holds back what it
// carries for a delay each way, as a distant server's link would. It counts the client's turns:
// the times the client sends after data from the server reached it, each a round trip the client
// waited out. Replies to requests sent together arrive together, and the client's answers to
// them count once: a turn less than one delay after the last is not counted.
class LatencyProxy {
public:
    LatencyProxy(int targetPort, std::chrono::milliseconds delay);
    LatencyProxy(const LatencyProxy&) = delete;
    LatencyProxy& operator=(const LatencyProxy&) = delete;
    ~LatencyProxy();

    int port() const { return port_; }
    // The turns counted since the last call.
    int takeTurns() { return turns_.exchange(0); }

private:
    using Clock = std::chrono::steady_clock;

    // Data on its way in one direction: each piece with the time it may be passed on.
    struct Line {
        struct Piece {
            Clock::time_point due;
            std::string bytes; // empty: the sender closed its side
        };
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<Piece> pieces;
    };

    void run();
    void relay(int client, int server);
    void receive(int from, Line& line, bool fromClient);
    void deliver(int to, Line& line, bool toClient);

    const int targetPort_;
    const std::chrono::milliseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> client_{-1};
    std::atomic<int> server_{-1};
    std::atomic<bool> serverSpoke_{false};
    std::atomic<int> turns_{0};
    Clock::time_point lastTurn_;
    std::thread thread_;
};

} // namespace rotaplan::testing
