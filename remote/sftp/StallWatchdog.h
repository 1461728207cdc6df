#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace rotaplan::sftp {

// Ends a call on a connection that makes no progress within the limit by shutting the socket
// down: libssh's own timeout does not end a read the SFTP layer retries after a timed-out one.
class StallWatchdog {
public:
    explicit StallWatchdog(std::chrono::milliseconds limit);
    StallWatchdog(const StallWatchdog&) = delete;
    StallWatchdog& operator=(const StallWatchdog&) = delete;
    ~StallWatchdog();

    std::chrono::milliseconds limit() const { return limit_; }
    // The socket to shut down; -1 for none yet.
    void watch(int socket);
    // Whether it has shut the socket down.
    bool fired() const;
    // Shuts the socket down now, from any thread, ending the call in progress.
    void cut();

    // One call that must end within the limit, from its construction to its end.
    class Call {
    public:
        explicit Call(StallWatchdog& watchdog) : watchdog_(watchdog) { watchdog_.arm(); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        ~Call() { watchdog_.disarm(); }

    private:
        StallWatchdog& watchdog_;
    };

    // A wait for the user inside a call (a passphrase typed), which is no stall.
    class Pause {
    public:
        explicit Pause(StallWatchdog& watchdog) : watchdog_(watchdog) { watchdog_.disarm(); }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        ~Pause() { watchdog_.arm(); }

    private:
        StallWatchdog& watchdog_;
    };

private:
    void arm();
    void disarm();
    void run();

    const std::chrono::milliseconds limit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    int socket_ = -1;
    bool fired_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace rotaplan::sftp
