#pragma once

#include <cstddef>
#include <cstdint>

namespace rotaplan {

// A file's bytes, read a range at a time, wherever the file lies.
class FileRanges {
public:
    virtual ~FileRanges() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to `size` bytes from `offset` into `data`: fewer only where the file ends. Throws
    // AccessError when the read fails.
    virtual std::size_t read(std::uint64_t offset, char* data, std::size_t size) = 0;
    // Starts reading the range ahead of the read() that will want it, where the file lies
    // somewhere that can; a hint that changes nothing else.
    virtual void prefetch(std::uint64_t /*offset*/, std::uint64_t /*size*/) {}
};

} // namespace rotaplan
