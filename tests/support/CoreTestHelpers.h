#pragma once

#include "core/editor/EntryList.h"
#include "core/text/Collation.h"
#include "tests/support/FileTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace rotaplan::testing {

using Lines = std::vector<std::string>;

// Map names de_map_0, de_map_1, ...: a long cycle whose every line differs.
inline Lines numberedMaps(int count) {
    Lines names;
    for (int i = 0; i < count; ++i)
        names.push_back("de_map_" + std::to_string(i));
    return names;
}

// The names as a sorted list of the collation orders them.
inline Lines sortedBy(const Collation& collation, const Lines& names) {
    EntryList list(ListStyle{true, true}, collation);
    list.appendBatch(names);
    return list.entries();
}

// An unsorted list holding the entries, with the given one current.
inline EntryList cycleOf(const Lines& entries, int current = -1) {
    EntryList list;
    list.appendBatch(entries);
    if (current >= 0)
        list.setCurrent(current);
    return list;
}

// A row of a list-editing table: the list before (its entries and current entry), the action,
// the list after.
struct ListEditCase {
    const char* name;
    std::function<void(EntryList&)> action;
    Lines before;
    int currentBefore;
    Lines after;
    int currentAfter;
};

inline void expectListEdits(std::initializer_list<ListEditCase> cases) {
    for (const ListEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntryList list = cycleOf(c.before, c.currentBefore);
        c.action(list);
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(list.currentIndex(), c.currentAfter);
    }
}

} // namespace rotaplan::testing
