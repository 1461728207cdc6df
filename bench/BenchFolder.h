#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// A fresh folder for a benchmark's fixture files, under the system's temporary folder.
inline std::filesystem::path makeBenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rotaplan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A file of `size` bytes that starts with `bytes`, sparse beyond them: the rest of a large map is
// lumps that no reader here reads.
inline void writeSparseFile(const std::string& path, const std::string& bytes, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        (size > 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0))
        throw std::runtime_error("cannot write " + path);
    ::close(fd);
}

// Drops the file's pages from the system's cache, so that it is next read from the disk; false
// when the system won't.
inline bool dropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool dropped = fd >= 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    if (fd >= 0)
        ::close(fd);
    return dropped;
}

// With `cold`, drops the files' pages from the system's cache before a run, outside the time
// measured, so that the run reads them from the disk.
inline void dropBeforeColdRun(benchmark::State& state, bool cold,
                              const std::vector<std::string>& paths) {
    if (!cold)
        return;
    state.PauseTiming();
    for (const std::string& path : paths) {
        if (!dropFromCache(path))
            state.SkipWithError("cannot drop a file from the cache");
    }
    state.ResumeTiming();
}
