#pragma once

// Helpers for tests that need another process: a second process that holds an advisory lock, code
// run in a child process or as an unprivileged user. POSIX only.

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan::testing {

// Another process that opens a file and holds flock(operation) on it until this object goes.
class LockHolder {
public:
    LockHolder(const std::string& path, int operation) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            int fd = ::open(path.c_str(), O_RDONLY);
            char status = (fd >= 0 && ::flock(fd, operation) == 0) ? 'y' : 'n';
            (void)!::write(ready[1], &status, 1);
            char byte;
            while (::read(release[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char status = 'n';
        while (::read(ready[0], &status, 1) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
        if (status != 'y') {
            stop();
            throw std::runtime_error("the other process could not lock " + path);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { stop(); }

    // Ends the other process, and with it the lock.
    void stop() {
        if (release_ >= 0) {
            ::close(release_);
            release_ = -1;
        }
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

// Runs `body` in a child process once `setup` succeeded there, and gives back the text it
// returned; an exception's message comes back as "throw: <message>", a failed set-up as
// `setupFailed`. The child's changes to the process (its user, its mounts) go with it.
inline std::string runInChild(const std::function<bool()>& setup,
                              const std::function<std::string()>& body,
                              const std::string& setupFailed) {
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(out[0]);
        std::string result = setupFailed;
        if (setup()) {
            try {
                result = body();
            } catch (const std::exception& error) {
                result = std::string("throw: ") + error.what();
            }
        }
        std::size_t done = 0;
        while (done < result.size()) {
            ssize_t n = ::write(out[1], result.data() + done, result.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return result;
}

// Runs `body` in a child process as the account with these ids and supplementary groups (which
// need no entry in the user database). Needs root; gives "setup: cannot become <uid>" otherwise.
inline std::string runAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                         const std::function<std::string()>& body) {
    return runInChild(
        [&] {
            return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 &&
                   ::setuid(uid) == 0;
        },
        body, "setup: cannot become " + std::to_string(uid));
}

// Runs `body` in a child process, as the user "nobody" when this process runs as root (root
// ignores permission bits).
inline std::string runUnprivileged(const std::function<std::string()>& body) {
    if (::geteuid() != 0)
        return runInChild([] { return true; }, body, "");
    return runAs(65534, 65534, {}, body);
}

} // namespace rotaplan::testing
