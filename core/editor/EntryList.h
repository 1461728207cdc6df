#pragma once

#include "core/text/Collation.h"
#include "fs/AccessError.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace rotaplan {

class ListObserver;

// An index outside the list: a fault of the caller, not of the platform, shown as the platform's
// own list control shows it.
class ListIndexError : public AccessError {
public:
    using AccessError::AccessError;
};

// The failure of an insert past the list's capacity.
inline constexpr const char* kUnableToInsertLine = "Unable to insert a line";

struct ListStyle {
    bool sorted = false;
    bool multiSelect = false;
};

// The list operations the program works against: the entries of one list box, in memory, with
// its current entry and selection. A sorted list keeps its entries in collation order; an
// unsorted one in the order they are given.
class EntryList {
public:
    EntryList() : EntryList(ListStyle{}) {}
    explicit EntryList(ListStyle style, Collation collation = {});

    int count() const { return static_cast<int>(entries_.size()); }
    const std::string& text(int index) const;
    const std::vector<std::string>& entries() const { return entries_; }
    bool isSelected(int index) const;
    int currentIndex() const { return current_; }

    void append(std::string text);
    // Appends the texts one after the other as one batch: a view is told once. A sorted list
    // merges them in at their places.
    void appendBatch(std::vector<std::string> texts);
    void appendAll(const EntryList& other);
    void insert(int index, std::string text);
    void replace(int index, std::string text);
    void remove(int index);
    // The entry at `from` ends at `to`, the rows between shift by one: as a delete and an insert,
    // in time proportional to the distance. The current entry, if any, follows its row.
    void move(int from, int to);
    void removeCurrent();
    void clear() { takeAll(); }
    // Removes every entry, as clear() does, and hands them over in their order.
    std::vector<std::string> takeAll();
    // Makes the entry current (single selection) or adds it to the selection (multi-selection).
    void setCurrent(int index);
    // The view reports a selection the user made.
    void setSelected(int index, bool selected);

    // Bumped by every change of the entries, not of the selection.
    std::uint64_t version() const { return version_; }

    // The most entries the list takes; appending beyond it fails with "Unable to insert a line".
    void setCapacity(std::size_t capacity) { capacity_ = capacity; }
    void setObserver(ListObserver* observer) { observer_ = observer; }

private:
    void checkIndex(long long index) const;
    void ensureRoom(std::size_t more) const;
    // Where the entry goes among the rows [begin, end).
    std::size_t sortedPosition(const std::string& key, const std::string& text, std::size_t begin,
                               std::size_t end) const;
    void mergeSorted(std::vector<std::string> texts);
    // Adds `added` rows at the end of an unsorted list through `fill`, telling the view once.
    template <typename Fill> void appendUnsorted(std::size_t added, Fill fill);
    std::size_t room() const;

    ListStyle options_;
    Collation collation_;
    std::vector<std::string> entries_;
    std::vector<std::string> keys_;       // sorted lists only
    std::vector<unsigned char> selected_; // multi-selection lists only
    int current_ = -1;
    std::uint64_t version_ = 0;
    std::size_t capacity_ = static_cast<std::size_t>(std::numeric_limits<int>::max());
    ListObserver* observer_ = nullptr;
};

} // namespace rotaplan
