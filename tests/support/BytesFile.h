#pragma once

#include "core/folders/FileRanges.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace rotaplan::testing {

// A file's bytes in memory, which counts what is read of it and notes any range asked for
// outside it.
class BytesFile : public FileRanges {
public:
    explicit BytesFile(std::string_view bytes) : bytes_(bytes) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read(std::uint64_t offset, char* data, std::size_t size) override {
        if (offset > bytes_.size() || size > bytes_.size() - offset)
            outside_ = true;
        if (offset >= bytes_.size())
            return 0;
        const std::size_t count =
            std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(data, bytes_.data() + offset, count);
        bytesRead_ += count;
        return count;
    }

    std::size_t bytesRead() const { return bytesRead_; }
    bool askedOutside() const { return outside_; }

private:
    std::string_view bytes_;
    std::size_t bytesRead_ = 0;
    bool outside_ = false;
};

} // namespace rotaplan::testing
