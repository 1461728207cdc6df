/*
 * Keeps a stack of running operations in running_, newest last. An Operation pushes its entry when
 * made and erases it, found by pointer, when it ends. moved() charges bytes to the newest entry,
 * and deadline() reads only that one. Pauses nest by counting, and deadline() gives nothing while
 * any pause lasts. The end of the outermost pause moves every running start forward by the time
 * paused.
 */
#include "remote/common/OperationClock.h"

#include <algorithm>

namespace rotaplan::remote {

OperationClock::Operation::Operation(OperationClock& clock) : clock_(clock) {
    clock_.running_.push_back({this, Clock::now(), 0});
}

OperationClock::Operation::~Operation() {
    auto& running = clock_.running_;
    running.erase(std::find_if(running.begin(), running.end(),
                               [this](const Running& one) { return one.operation == this; }));
}

OperationClock::Pause::Pause(OperationClock& clock) : clock_(clock) {
    if (clock_.pauses_++ == 0)
        clock_.pausedAt_ = Clock::now();
}

OperationClock::Pause::~Pause() {
    if (--clock_.pauses_ > 0)
        return;
    // Only the outermost pause gets here, because an inner pause's span lies within it and
    // charging both would count that span twice.
    const Clock::duration paused = Clock::now() - clock_.pausedAt_;
    for (Running& one : clock_.running_)
        one.start += paused;
}

void OperationClock::moved(std::uint64_t bytes) {
    if (!running_.empty())
        running_.back().moved += bytes;
}

std::optional<OperationClock::Clock::time_point> OperationClock::deadline() const {
    if (running_.empty() || pauses_ > 0)
        return std::nullopt;
    // With a 20 s stall limit and 40960 bytes moved, the deadline is start + 20 s + 2 s + 10000
    // ms, which is 32 s after the start.
    const Running& current = running_.back();
    // A tenth more: a call that stalls at the start of its operation passes both limits at
    // about the same time, and the stall is what happened.
    return current.start + stallLimit_ + stallLimit_ / 10 +
           std::chrono::milliseconds(
               static_cast<std::chrono::milliseconds::rep>(current.moved * 1000 / kSlowestRate));
}

std::string OperationClock::passed() const {
    return "The server was too slow: the operation went past its limit of " +
           secondsText(stallLimit_) + " and 1 s for each " + std::to_string(kSlowestRate / 1024) +
           " KiB moved";
}

std::string secondsText(std::chrono::milliseconds limit) {
    const auto count = limit.count();
    std::string text = std::to_string(count / 1000);
    if (count % 1000 != 0)
        text += "." + std::to_string(count % 1000 / 100);
    return text + " s";
}

} // namespace rotaplan::remote
