/*
 * Reads a secret from the controlling terminal with echo off, then restores the terminal's
 * settings. When no answer comes, it records why for whyNoSecret.
 */
#include "cli/TerminalPrompter.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace rotaplan::cli {

std::optional<std::string> TerminalPrompter::secret(const SecretQuestion& question) {
    const std::string& prompt = question.prompt;
    // Opening /dev/tty asks on the terminal itself, even when standard input and output are
    // redirected.
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    whyNot_.clear();
    if (tty < 0) {
        whyNot_ = "There is no terminal to ask for it on.";
        return std::nullopt;
    }
    termios saved{};
    // If the settings cannot be read, the prompt is still shown, but the answer is echoed and
    // nothing is restored afterwards.
    const bool quiet = ::tcgetattr(tty, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the closing newline, so the cursor moves on after the hidden answer.
        silent.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &silent);
    }
    [[maybe_unused]] const auto shown = ::write(tty, prompt.data(), prompt.size());
    std::string answer;
    bool ended = false;
    // Reading stops at CR or LF. If input ends or a read fails before either arrives, ended stays
    // false and the partial answer is dropped.
    for (char c = 0; ::read(tty, &c, 1) == 1;) {
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        answer += c;
    }
    if (quiet)
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    ::close(tty);
    if (!ended) {
        whyNot_ = "Nothing was typed.";
        return std::nullopt;
    }
    return answer;
}

} // namespace rotaplan::cli
