#include "remote/sftp/StallWatchdog.h"

#include <sys/socket.h>

namespace rotaplan::sftp {

StallWatchdog::StallWatchdog(std::chrono::milliseconds limit)
    : limit_(limit), thread_([this] { run(); }) {}

StallWatchdog::~StallWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void StallWatchdog::watch(int socket) {
    std::lock_guard lock(mutex_);
    socket_ = socket;
}

bool StallWatchdog::fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

void StallWatchdog::cut() {
    std::lock_guard lock(mutex_);
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
    fired_ = true;
}

void StallWatchdog::arm() {
    {
        std::lock_guard lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + limit_;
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
        if (changed_.wait_until(lock, *deadline_) != std::cv_status::timeout)
            continue;
        if (deadline_ && std::chrono::steady_clock::now() >= *deadline_ && socket_ >= 0) {
            ::shutdown(socket_, SHUT_RDWR);
            fired_ = true;
            deadline_.reset();
        }
    }
}

} // namespace rotaplan::sftp
