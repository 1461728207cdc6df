#pragma once

// Runs a built program as a child process and collects what it printed. POSIX only.

#include "tests/support/TempDir.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan::testing {

struct ProgramOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with the environment of this process and waits for its end.
inline ProgramOutcome runProgram(const std::string& program,
                                 const std::vector<std::string>& arguments) {
    TempDir dir;
    const std::string out = dir.file("out"), err = dir.file("err");
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readBytes(out),
            readBytes(err)};
}

} // namespace rotaplan::testing
