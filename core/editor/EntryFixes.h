#pragma once

#include "core/rotation/RotationCheck.h"

#include <vector>

namespace rotaplan {

class EntryList;

// Makes a check's fixes in the cycle list rather than in the file: each entry whose text is the
// original of a fix takes its replacement (the fix of the entry's own line when the list still
// holds it there), a replacement of several lines becoming as many entries, and the entry goes
// when its fix removes the line. Entries the check read elsewhere, or never, are fixed alike when
// their text is the same: the same text has the same fault.
void fixEntries(EntryList& cycle, const std::vector<LineFix>& fixes);

} // namespace rotaplan
