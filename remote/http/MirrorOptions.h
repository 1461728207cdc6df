#pragma once

#include "remote/http/ClientUserAgent.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace rotaplan::http {

// How a download mirror is asked.
struct MirrorOptions {
    std::string userAgent = clientUserAgent("valve");
    // The authorities' certificates; empty for the system's.
    std::string authoritiesFile;
    // Requests in flight at once, on as many connections at most.
    std::size_t inFlight = 8;
    // How long connecting may take, and how long one answer.
    std::chrono::milliseconds connectLimit{10'000};
    std::chrono::milliseconds answerLimit{20'000};
    // The whole check ends after timeBound and as much again as timePerFile for each file;
    // what is unanswered by then has no answer.
    std::chrono::milliseconds timeBound{20'000};
    std::chrono::milliseconds timePerFile{200};
};

} // namespace rotaplan::http
