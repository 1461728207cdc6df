#pragma once

#include "GameFolder.h"
#include "LineSplit.h"

#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

class EntryList;

// mapcycle.txt: one entry per line. Reading takes CR LF, a lone CR and a lone LF each as one
// break and stops at the first NUL; writing puts CR LF after every entry.
std::vector<std::string> splitCycleText(std::string_view text);

// The text up to its first NUL, which is all that reading sees.
inline std::string_view readCycleText(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string joinCycleText(const std::vector<std::string>& entries);

// Replaces the list's entries with the lines of the file's text and makes the first one current.
void fillCycleList(EntryList& cycle, std::string_view text);

// The list's entries, each followed by CR LF, handed over in pieces.
ContentPieces cycleContent(const EntryList& cycle);

// Loads the game folder's mapcycle.txt into the list, as fillCycleList does. When the file cannot
// be read the list stays as it was. Gives the stamp of the file read.
FileStamp loadCycleList(EntryList& cycle, GameFolder& folder);

// Writes every entry of the list to the game folder's mapcycle.txt, replacing its content
// safely; with `expected`, only while the file still has that stamp. Gives the new stamp.
FileStamp saveCycleList(const EntryList& cycle, GameFolder& folder,
                        const FileStamp* expected = nullptr);

} // namespace rotaplan
