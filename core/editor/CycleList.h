#pragma once

#include "core/folders/GameFolder.h"

#include <string_view>

namespace rotaplan {

class EntryList;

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
