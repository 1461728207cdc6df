#pragma once

namespace rotaplan {

class EntryList;
class RandomSource;

// Building the cycle list from the available maps, and pruning it. None of them asks or tells
// anything: an empty list, no selection or no current entry makes them do less or nothing.

// Appends every selected map, in the maps' order.
void addSelected(const EntryList& maps, EntryList& cycle);
// Appends every map as one batch.
void addAll(const EntryList& maps, EntryList& cycle);
// Appends one map drawn uniformly.
void addRandom(const EntryList& maps, EntryList& cycle, RandomSource& random);
// Deletes the current entry; the first entry becomes current.
void removeCurrent(EntryList& cycle);
void removeAll(EntryList& cycle);
// Deletes the current entry; the one taking its place (or the new last one) becomes current.
void removeCurrentSelectingNext(EntryList& cycle);

} // namespace rotaplan
