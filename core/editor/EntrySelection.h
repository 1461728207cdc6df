#pragma once

#include <string_view>

namespace rotaplan {

class EntryList;

// Makes the entry with the text the one selected entry of the list, and its current one: the
// entry at `preferred` when it has the text, otherwise the first that has it. Gives its row, or
// -1 when no entry has the text; the list is then left as it was.
int selectEntry(EntryList& list, std::string_view text, int preferred = -1);

} // namespace rotaplan
