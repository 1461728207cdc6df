#pragma once

// Another program that has a file open, for reading or for writing, until this object goes. On
// POSIX another process holds an advisory lock (shared or exclusive); on Windows a second open in
// this process holds the share mode a reader or a writer would.

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include "tests/support/ProcessHelpersPosix.h"
#include <cerrno>
#include <memory>
#include <sys/file.h>
#endif

namespace rotaplan::testing {

enum class HeldFor { Reading, Writing };

#ifdef _WIN32
// What the file layer reports while another program holds the file.
inline constexpr int kHeldByAnother = ERROR_SHARING_VIOLATION;

class FileHeldOpen {
public:
    FileHeldOpen(const std::string& path, HeldFor use) {
        const bool writing = use == HeldFor::Writing;
        if (_sopen_s(&fd_, path.c_str(), (writing ? _O_RDWR : _O_RDONLY) | _O_BINARY,
                     writing ? _SH_DENYNO : _SH_DENYWR, _S_IREAD | _S_IWRITE) != 0)
            throw std::runtime_error("cannot hold " + path + " open");
    }
    FileHeldOpen(const FileHeldOpen&) = delete;
    FileHeldOpen& operator=(const FileHeldOpen&) = delete;
    ~FileHeldOpen() { _close(fd_); }

private:
    int fd_ = -1;
};
#else
inline constexpr int kHeldByAnother = EWOULDBLOCK;

class FileHeldOpen {
public:
    FileHeldOpen(const std::string& path, HeldFor use)
        : lock_(path, use == HeldFor::Writing ? LOCK_EX : LOCK_SH) {}

private:
    LockHolder lock_;
};
#endif

} // namespace rotaplan::testing
