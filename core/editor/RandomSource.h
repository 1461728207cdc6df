#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace rotaplan {

// The program's one random generator, seeded once; tests seed it themselves.
class RandomSource {
public:
    RandomSource() : engine_(std::random_device{}()) {}
    explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

    // An index drawn uniformly from 0 ... n-1; n must be positive.
    std::size_t draw(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
    }

private:
    std::mt19937_64 engine_;
};

} // namespace rotaplan
