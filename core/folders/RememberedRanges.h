#pragma once

#include "core/folders/FileRanges.h"

#include <cstdint>
#include <map>
#include <string>

namespace rotaplan {

// A file whose ranges, once read, are read again from memory while it remembers them: two
// readers of the same header and lumps then cost one read of each, which counts on a remote
// folder. It remembers until told to stop, and keeps what it has for the reads after.
class RememberedRanges : public FileRanges {
public:
    explicit RememberedRanges(FileRanges& file) : file_(file) {}

    std::uint64_t size() const override { return file_.size(); }
    std::size_t read(std::uint64_t offset, char* data, std::size_t size) override;
    void prefetch(std::uint64_t offset, std::uint64_t size) override;

    // Reads from now on are not kept: they are the second reader's own.
    void stopRemembering() { remembering_ = false; }

private:
    // The range read from `offset`, or null when no one range holds the bytes asked for.
    const std::string* remembered(std::uint64_t offset, std::uint64_t size) const;

    FileRanges& file_;
    bool remembering_ = true;
    // Each range read, by its offset; a range that ends short ends where the file did.
    std::map<std::uint64_t, std::string> ranges_;
};

} // namespace rotaplan
