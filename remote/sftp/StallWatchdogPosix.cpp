/*
 * A background thread, started by the constructor, sleeps on the condition variable until arm()
 * sets a deadline, then waits until that deadline. If the deadline passes while still armed and a
 * socket is watched, the thread shuts the socket down both ways so the blocked call returns, and
 * it records the cause. Call and Pause drive arm() and disarm() from the calling thread, while
 * cut() shuts the socket down at once from any thread. fired() and whyFired() read the recorded
 * cause under the mutex.
 */
#include "remote/sftp/StallWatchdog.h"

#include <sys/socket.h>

namespace rotaplan::sftp {

// thread_ is declared last, so the thread starts only after every member that run() reads is
// initialised.
StallWatchdog::StallWatchdog(std::chrono::milliseconds limit, remote::OperationClock& clock)
    : limit_(limit), clock_(clock), thread_([this] { run(); }) {}

StallWatchdog::~StallWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The flag is set under the lock before the notify, so run() either sees it before waiting or
    // is woken from whichever wait it is in; without that, join could block for good.
    changed_.notify_one();
    thread_.join();
}

void StallWatchdog::watch(int socket) {
    std::lock_guard lock(mutex_);
    socket_ = socket;
}

bool StallWatchdog::fired() const {
    std::lock_guard lock(mutex_);
    return fired_ != Cause::None;
}

std::string StallWatchdog::whyFired() const {
    Cause cause = Cause::None;
    {
        std::lock_guard lock(mutex_);
        cause = fired_;
    }
    switch (cause) {
    case Cause::None:
        break;
    case Cause::Stalled:
        return "The server did not answer for " + remote::secondsText(limit_);
    case Cause::TooSlow:
        return clock_.passed();
    case Cause::Cut:
        return "Cancelled";
    }
    return {};
}

void StallWatchdog::cut() {
    std::lock_guard lock(mutex_);
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
    fired_ = Cause::Cut;
}

void StallWatchdog::arm() {
    // The clock is the calling thread's to read.
    auto deadline = std::chrono::steady_clock::now() + limit_;
    Cause cause = Cause::Stalled;
    // The nearer of the two deadlines wins: with a limit of 30 s and an operation that ends in 10
    // s, the call is cut at 10 s as TooSlow; if the operation ends in 60 s, the 30 s stall
    // deadline stays.
    if (const auto operationEnds = clock_.deadline(); operationEnds && *operationEnds < deadline) {
        deadline = *operationEnds;
        cause = Cause::TooSlow;
    }
    {
        std::lock_guard lock(mutex_);
        deadline_ = deadline;
        armedFor_ = cause;
    }
    changed_.notify_one();
}

void StallWatchdog::disarm() {
    {
        std::lock_guard lock(mutex_);
        deadline_.reset();
    }
    changed_.notify_one();
}

void StallWatchdog::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!deadline_) {
            changed_.wait(lock);
            continue;
        }
        // A notify (arm, disarm or stop) or a spurious wake ends the wait early; the loop then
        // reads the deadline afresh.
        if (changed_.wait_until(lock, *deadline_) != std::cv_status::timeout)
            continue;
        // The lock is taken again before wait_until returns, so a disarm may have come in between;
        // the checks make it fire only while still armed, past the deadline, with a socket to
        // shut.
        if (deadline_ && std::chrono::steady_clock::now() >= *deadline_ && socket_ >= 0) {
            ::shutdown(socket_, SHUT_RDWR);
            fired_ = armedFor_;
            // Clearing the deadline keeps it from firing twice; the thread then sleeps until the
            // next arm().
            deadline_.reset();
        }
    }
}

} // namespace rotaplan::sftp
