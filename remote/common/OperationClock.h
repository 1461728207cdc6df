#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rotaplan::remote {

// Bytes a second: past the stall limit, an operation may take what its bytes take at this rate.
inline constexpr std::uint64_t kSlowestRate = 4 * 1024;

// The operations under way on one folder's server (a load, a save, a listing, a read), each
// bounded as a whole: the stall limit, plus the time the bytes it moved take at kSlowestRate. A
// server that answers each request in time but sends without end, or a byte at a time, is given
// up as one that stalls is. Used by the folder's thread alone.
class OperationClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit OperationClock(std::chrono::milliseconds stallLimit) : stallLimit_(stallLimit) {}
    OperationClock(const OperationClock&) = delete;
    OperationClock& operator=(const OperationClock&) = delete;

    // One operation, from its making to its end. One begun inside another governs until it ends.
    class Operation {
    public:
        explicit Operation(OperationClock& clock);
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        ~Operation();

    private:
        OperationClock& clock_;
    };

    // A wait for the user (a password typed) within an operation, which is not charged to it.
    class Pause {
    public:
        explicit Pause(OperationClock& clock);
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        ~Pause();

    private:
        OperationClock& clock_;
    };

    // Bytes moved by the operation under way.
    void moved(std::uint64_t bytes);
    // When the operation under way must have ended; nothing between operations.
    std::optional<Clock::time_point> deadline() const;
    // Why an operation was given up at its deadline, naming the limit.
    std::string passed() const;

private:
    struct Running {
        const Operation* operation;
        Clock::time_point start;
        std::uint64_t moved;
    };

    const std::chrono::milliseconds stallLimit_;
    std::vector<Running> running_;
    int pauses_ = 0;
    Clock::time_point pausedAt_;
};

// A limit as messages give it: "20 s", "1.5 s".
std::string secondsText(std::chrono::milliseconds limit);

} // namespace rotaplan::remote
