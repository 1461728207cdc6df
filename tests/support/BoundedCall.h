#pragma once

#include "core/folders/GameFolder.h"
#include "tests/support/FileTestHelpers.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace rotaplan::testing {

// The message of the AccessError the action throws, the folder's call cancelled should it run
// longer than `patience`: a fault that lets a server hold a call for ever then fails the test
// rather than hang it.
inline std::string thrownWithin(GameFolder& folder, std::chrono::seconds patience,
                                const std::function<void()>& action) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, patience, [&] { return done; }))
            folder.cancel();
    });
    std::string message = thrownMessage(action);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    guard.join();
    return message;
}

} // namespace rotaplan::testing
