#pragma once

#include <cstdio>
#include <cstdlib>

namespace rotaplan::fuzz {

// A broken property is a crash, so that the fuzzer keeps the input and the replay test fails.
inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace rotaplan::fuzz
