#pragma once

#include "core/folders/GameFiles.h"
#include "core/rotation/RotationCheck.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rotaplan {

// FNV-1a over the bytes, with ASCII letters lowered when `fold`, mixed so that its low bits
// can pick a slot.
inline std::size_t nameHash(std::string_view name, bool fold) {
    std::uint64_t hash = 14695981039346656037u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(fold ? fs::lowerAscii(c) : c);
        hash *= 1099511628211u;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// The catalogue's names, found by their exact bytes, or without regard to letter case. Open
// addressing: every line of the rotation is looked up, and a node per map would cost another
// cache miss each time.
class MapIndex {
public:
    // The names markNamed looks up at once.
    static constexpr std::size_t kBatch = 32;

    explicit MapIndex(const MapsFolder& maps) {
        exact_.assign(slotCount(maps.names.size()), Slot{});
        maps_.reserve(maps.names.size());
        for (const auto& name : maps.names) {
            Slot& slot = exact_[position(name)];
            if (slot.map == 0) {
                maps_.push_back({name, 0, {}});
                slot = {name.data(), static_cast<std::uint32_t>(name.size()),
                        static_cast<std::uint32_t>(maps_.size())};
            }
            ++maps_[slot.map - 1].files;
        }
        named_.assign(maps_.size(), false);
        for (const auto& file : maps.otherCaseFiles) {
            const std::uint32_t map = find(file.substr(0, file.size() - kMapFileSuffix.size()));
            if (map != 0 && --maps_[map - 1].files == 0) {
                maps_[map - 1].otherCaseFile = file;
                anyOtherCase_ = true;
            }
        }
    }

    bool contains(std::string_view name) const { return find(name) != 0; }

    // The file of a map whose every file has its extension in other letter case; empty for
    // the others.
    std::string_view otherCaseFile(std::string_view name) const {
        const std::uint32_t map = anyOtherCase_ ? find(name) : 0;
        return map == 0 ? std::string_view() : maps_[map - 1].otherCaseFile;
    }

    // Marks the maps the names name, and sets for each name whether it names one. A large index
    // lies mostly outside the cache, so a lookup waits on memory twice, for the slot and for the
    // name's bytes; done a batch at a time, one step for the whole batch before the next, the
    // waits of a batch overlap instead of queueing.
    void markNamed(std::span<const std::string_view> names, std::span<bool> namesMap) {
        const std::size_t mask = exact_.size() - 1;
        Slot slots[kBatch];
        char firstBytes[kBatch];
        for (std::size_t start = 0; start < names.size(); start += kBatch) {
            const std::size_t count = std::min(kBatch, names.size() - start);
            const std::string_view* batch = names.data() + start;
            for (std::size_t i = 0; i < count; ++i)
                slots[i] = exact_[nameHash(batch[i], false) & mask];
            for (std::size_t i = 0; i < count; ++i)
                firstBytes[i] = slots[i].size > 0 ? slots[i].data[0] : '\0';
            for (std::size_t i = 0; i < count; ++i) {
                const std::string_view name = batch[i];
                std::uint32_t map = slots[i].map;
                const bool same =
                    slots[i].size == name.size() &&
                    (name.empty() || (firstBytes[i] == name[0] && slots[i].name() == name));
                // Another name in the first slot: probe on.
                if (map != 0 && !same)
                    map = find(name);
                namesMap[start + i] = map != 0;
                if (map != 0)
                    named_[map - 1] = true;
            }
        }
    }

    // Whether the name names a map, marked then.
    bool markNamed(std::string_view name) {
        bool namesMap = false;
        markNamed({&name, 1}, {&namesMap, 1});
        return namesMap;
    }

    // The maps whose names differ from `name` in letter case alone, in byte order.
    std::vector<std::string_view> sameButCase(std::string_view name) {
        // Built at the first line that needs it: a clean rotation never pays for it.
        const std::size_t mask = exact_.size() - 1;
        if (folded_.empty()) {
            folded_.assign(exact_.size(), 0);
            for (std::uint32_t i = 0; i < maps_.size(); ++i) {
                std::size_t slot = nameHash(maps_[i].name, true) & mask;
                while (folded_[slot] != 0)
                    slot = (slot + 1) & mask;
                folded_[slot] = i + 1;
            }
        }
        std::vector<std::string_view> names;
        for (std::size_t slot = nameHash(name, true) & mask; folded_[slot] != 0;
             slot = (slot + 1) & mask) {
            const std::string_view candidate = maps_[folded_[slot] - 1].name;
            if (candidate != name && fs::equalIgnoringAsciiCase(candidate, name))
                names.push_back(candidate);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The map the server loads for a name: the one with those bytes, else the one that differs
    // in letter case alone, since the engine's file layer ignores case. Empty when there is
    // none, or more than one and the file system chooses.
    std::string_view mapLoaded(std::string_view name) {
        if (const std::uint32_t map = find(name); map != 0)
            return maps_[map - 1].name;
        const std::vector<std::string_view> others = sameButCase(name);
        return others.size() == 1 ? others.front() : std::string_view();
    }

    std::vector<std::string_view> unnamed() const {
        std::vector<std::string_view> names;
        for (std::size_t i = 0; i < maps_.size(); ++i) {
            if (!named_[i])
                names.push_back(maps_[i].name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    struct Map {
        std::string_view name;
        int files = 0;
        std::string_view otherCaseFile; // one of its files, when none ends in ".bsp" exactly
    };

    // The name itself beside its map, so that telling it from another takes no trip to maps_.
    struct Slot {
        const char* data = nullptr;
        std::uint32_t size = 0;
        std::uint32_t map = 0; // an index into maps_ plus one; 0 is empty

        std::string_view name() const { return {data, size}; }
    };

    // A power of two at least twice the count, so that probe runs stay short.
    static std::size_t slotCount(std::size_t count) {
        std::size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        return size;
    }

    // Where the name's slot is, or the empty one where it would go.
    std::size_t position(std::string_view name) const {
        const std::size_t mask = exact_.size() - 1;
        std::size_t slot = nameHash(name, false) & mask;
        while (exact_[slot].map != 0 && exact_[slot].name() != name)
            slot = (slot + 1) & mask;
        return slot;
    }

    // The name's map, an index into maps_ plus one; 0 when there is none.
    std::uint32_t find(std::string_view name) const { return exact_[position(name)].map; }

    std::vector<Map> maps_;
    std::vector<bool> named_; // apart from maps_: small enough to stay in the cache
    bool anyOtherCase_ = false;
    std::vector<Slot> exact_;
    std::vector<std::uint32_t> folded_; // the same as exact_'s maps, by their lowered names
};

} // namespace rotaplan
