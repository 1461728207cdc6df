#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace rotaplan::ui {

// A thread of its own that runs the jobs posted to it one after another, so that the window's
// thread never waits for them. With `latestOnly`, a job posted drops those still waiting and
// tells the running one, through its flag, that it is superseded. A job hands its result back
// itself (a queued call to the window's thread).
class WorkerThread {
public:
    using Job = std::function<void(const std::atomic<bool>& superseded)>;

    explicit WorkerThread(bool latestOnly);
    // Drops the waiting jobs, tells the running one it is superseded and waits for it.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void post(Job job);
    // Drops the waiting jobs, tells the running one it is superseded and waits for it to end.
    void stopAndWait();

private:
    void run();

    const bool latestOnly_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable ended_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::shared_ptr<std::atomic<bool>> running_; // the running job's flag
    std::thread thread_;
};

} // namespace rotaplan::ui
