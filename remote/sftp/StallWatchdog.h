#pragma once

#include "remote/common/OperationClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace rotaplan::sftp {

// Ends a call on a connection that makes no progress within the limit, or that runs past the
// deadline of the operation it is part of, by shutting the socket down: libssh's own timeout does
// not end a read the SFTP layer retries after a timed-out one.
class StallWatchdog {
public:
    StallWatchdog(std::chrono::milliseconds limit, remote::OperationClock& clock);
    StallWatchdog(const StallWatchdog&) = delete;
    StallWatchdog& operator=(const StallWatchdog&) = delete;
    ~StallWatchdog();

    std::chrono::milliseconds limit() const { return limit_; }
    // The clock of the operations the calls are part of, which counts the bytes they move.
    remote::OperationClock& clock() { return clock_; }
    // The socket to shut down; -1 for none yet.
    void watch(int socket);
    // Whether it has shut the socket down.
    bool fired() const;
    // Why it did, as a sentence: the limit that passed, or the cut.
    std::string whyFired() const;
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

    // A wait for the user inside a call (a passphrase typed), which is no stall and is not
    // charged to the operation.
    class Pause {
    public:
        explicit Pause(StallWatchdog& watchdog)
            : watchdog_(watchdog), clockPause_(watchdog.clock_) {
            watchdog_.disarm();
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        ~Pause() { watchdog_.arm(); }

    private:
        StallWatchdog& watchdog_;
        remote::OperationClock::Pause clockPause_;
    };

private:
    enum class Cause { None, Stalled, TooSlow, Cut };

    void arm();
    void disarm();
    void run();

    const std::chrono::milliseconds limit_;
    remote::OperationClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    // What the deadline armed stands for.
    Cause armedFor_ = Cause::Stalled;
    int socket_ = -1;
    Cause fired_ = Cause::None;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace rotaplan::sftp
