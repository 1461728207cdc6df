#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

class EntryList;

// mapcycle.txt: one entry per line. Reading takes CR LF, a lone CR and a lone LF each as one
// break and stops at the first NUL; writing puts CR LF after every entry.
std::vector<std::string> splitCycleText(std::string_view text);
std::string joinCycleText(const std::vector<std::string>& entries);

// Replaces the list's entries with the file's lines and makes the first one current. When the
// file cannot be opened the list stays as it was.
void loadCycleList(EntryList& cycle, const std::string& path);

// Writes every entry of the list to the file, replacing its content safely.
void saveCycleList(const EntryList& cycle, const std::string& path);

} // namespace rotaplan
