/*
 * Runs posted jobs on one thread under mutex_; while a job runs unlocked, running_ holds its
 * superseded flag, which post, stopAndWait and the destructor set.
 */
#include "ui/WorkerThread.h"

namespace rotaplan::ui {

// thread_ is declared last, so the queue and flags exist before run starts.
WorkerThread::WorkerThread(bool latestOnly) : latestOnly_(latestOnly), thread_([this] { run(); }) {}

WorkerThread::~WorkerThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        if (running_)
            *running_ = true;
    }
    posted_.notify_all();
    thread_.join();
}

void WorkerThread::post(Job job) {
    {
        const std::lock_guard lock(mutex_);
        if (latestOnly_) {
            jobs_.clear();
            if (running_)
                *running_ = true;
        }
        jobs_.push_back(std::move(job));
    }
    posted_.notify_all();
}

void WorkerThread::stopAndWait() {
    std::unique_lock lock(mutex_);
    jobs_.clear();
    if (running_)
        *running_ = true;
    ended_.wait(lock, [&] { return !running_; });
}

void WorkerThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            return;
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // A fresh flag per job, so marking one job superseded never affects the next.
        const auto superseded = std::make_shared<std::atomic<bool>>(false);
        running_ = superseded;
        // Unlocked while the job runs, so post and stopAndWait can set its flag meanwhile.
        lock.unlock();
        job(*superseded);
        lock.lock();
        running_.reset();
        ended_.notify_all();
    }
}

} // namespace rotaplan::ui
