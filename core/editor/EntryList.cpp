/*
 * Keeps one list box's entries in memory as parallel vectors of texts, collation keys (sorted
 * lists) and selection flags (multi-selection lists), all the same length. Each change of the
 * entries tells the observer, bumps version_ and shifts current_ so it keeps naming the same
 * entry, or -1 once that entry goes. Sorted lists place one entry by binary search and a batch
 * through mergeSorted, which appends it and merges it in place.
 */
#include "core/editor/EntryList.h"

#include "core/editor/ListObserver.h"
#include "fs/AccessError.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace rotaplan {

namespace {

std::string listIndexOutOfBounds(long long index) {
    return "List index out of bounds (" + std::to_string(index) + ")";
}

} // namespace

EntryList::EntryList(ListStyle style, Collation collation)
    : options_(style), collation_(std::move(collation)) {}

void EntryList::checkIndex(long long index) const {
    // Valid rows are 0 to count()-1; a negative index, such as -1 for no current entry, throws
    // ListIndexError too.
    if (index < 0 || index >= count())
        throw ListIndexError(listIndexOutOfBounds(index));
}

void EntryList::ensureRoom(std::size_t more) const {
    // Compares without adding: with capacity 10, 9 entries and more 2, 9 > 10-2 throws, and a huge
    // more fails the first test instead of wrapping.
    if (more > capacity_ || entries_.size() > capacity_ - more)
        throw AccessError(kUnableToInsertLine);
}

const std::string& EntryList::text(int index) const {
    checkIndex(index);
    return entries_[static_cast<std::size_t>(index)];
}

bool EntryList::isSelected(int index) const {
    checkIndex(index);
    if (options_.multiSelect)
        return selected_[static_cast<std::size_t>(index)] != 0;
    return index == current_;
}

std::size_t EntryList::sortedPosition(const std::string& key, const std::string& text,
                                      std::size_t begin, std::size_t end) const {
    // After equal entries, so that duplicates stand side by side in the order they came.
    std::size_t lo = begin, hi = end;
    // An upper bound using Collation::less on key and text: with keys a b b c, a new b gets row 3,
    // after both b rows.
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (Collation::less(key, text, keys_[mid], entries_[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void EntryList::append(std::string text) {
    if (options_.sorted) {
        // Checked before anything changes, so a full list throws and stays untouched.
        ensureRoom(1);
        std::string key = collation_.key(text);
        std::size_t pos = sortedPosition(key, text, 0, keys_.size());
        if (observer_)
            observer_->rowsAboutToBeInserted(static_cast<int>(pos), static_cast<int>(pos));
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(text));
        keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(key));
        if (options_.multiSelect)
            selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(pos), 0);
        // A current row at or past pos now holds the next entry down, so the index moves with its
        // entry.
        if (current_ >= static_cast<int>(pos))
            ++current_;
        ++version_;
        if (observer_)
            observer_->rowsInserted();
        return;
    }
    insert(count(), std::move(text));
}

std::size_t EntryList::room() const {
    return capacity_ > entries_.size() ? capacity_ - entries_.size() : 0;
}

template <typename Fill> void EntryList::appendUnsorted(std::size_t added, Fill fill) {
    int first = count();
    if (observer_)
        observer_->rowsAboutToBeInserted(first, first + static_cast<int>(added) - 1);
    fill();
    if (options_.multiSelect)
        selected_.resize(entries_.size(), 0);
    ++version_;
    if (observer_)
        observer_->rowsInserted();
}

void EntryList::appendBatch(std::vector<std::string> texts) {
    // With room for 3 and 5 texts, the first 3 are appended and then AccessError is thrown: a
    // failed batch is partly applied.
    bool overflow = texts.size() > room();
    if (overflow)
        texts.resize(room());
    if (!texts.empty()) {
        if (options_.sorted) {
            mergeSorted(std::move(texts));
        } else {
            appendUnsorted(texts.size(), [&] {
                // An empty list takes the vector itself: no entry is moved.
                if (entries_.empty())
                    entries_ = std::move(texts);
                else
                    entries_.insert(entries_.end(), std::make_move_iterator(texts.begin()),
                                    std::make_move_iterator(texts.end()));
            });
        }
    }
    if (overflow)
        throw AccessError(kUnableToInsertLine);
}

void EntryList::mergeSorted(std::vector<std::string> texts) {
    struct Row {
        std::string key, text;
    };
    // Keys are computed once per text, not at every comparison of the sort.
    std::vector<Row> batch;
    batch.reserve(texts.size());
    for (std::string& text : texts) {
        std::string key = collation_.key(text);
        batch.push_back({std::move(key), std::move(text)});
    }
    // Rows that compare equal are equal strings, so no sort could tell them apart.
    std::sort(batch.begin(), batch.end(), [](const Row& a, const Row& b) {
        return Collation::less(a.key, a.text, b.key, b.text);
    });

    // The new rows arrive sorted at the end, then the rows move to their places: a view sees one
    // insert and at most one reorder, whatever the size of the batch.
    const std::size_t oldCount = entries_.size();
    const std::size_t total = oldCount + batch.size();
    if (observer_)
        observer_->rowsAboutToBeInserted(static_cast<int>(oldCount), static_cast<int>(total) - 1);
    for (Row& row : batch) {
        keys_.push_back(std::move(row.key));
        entries_.push_back(std::move(row.text));
    }
    if (options_.multiSelect)
        selected_.resize(total, 0);
    ++version_;
    if (observer_)
        observer_->rowsInserted();
    // The batch is sorted, so when its first row doesn't sort before the last old row every row is
    // already in place and the view needs no reorder.
    if (oldCount == 0 || !Collation::less(keys_[oldCount], entries_[oldCount], keys_[oldCount - 1],
                                          entries_[oldCount - 1]))
        return;

    if (observer_)
        observer_->aboutToReorder();
    // The new rows move back out of the tail into batch, leaving the tail as free slots for the
    // merge.
    for (std::size_t j = 0; j < batch.size(); ++j) {
        batch[j].key = std::move(keys_[oldCount + j]);
        batch[j].text = std::move(entries_[oldCount + j]);
    }
    std::vector<int> newRowOf;
    if (observer_) {
        // Starts as the identity; only rows that move get a new value, and only when a view is
        // there to be told.
        newRowOf.resize(total);
        std::iota(newRowOf.begin(), newRowOf.end(), 0);
    }
    // Merged from the back: each new row, last first, finds its place among the old rows, and
    // the old rows after that place move down in one block to make room. A new row goes after
    // the old rows equal to it; the rows before the first new one stay.
    std::size_t oldLeft = oldCount, newLeft = batch.size();
    // Kept apart from current_, so every step compares against the current row's index from before
    // the merge.
    int current = current_;
    while (newLeft > 0) {
        Row& next = batch[newLeft - 1];
        // Galloping back from the place of the row before: places come in falling order and
        // mostly close together, so a few nearby probes find it where a search of the whole
        // list would miss the cache at every step.
        std::size_t end = oldLeft, step = 1, lo = 0;
        // From end 10 the probes are rows 9, 7, 3, 0; at the first probe that doesn't sort after
        // the row, a binary search over probe+1 to end finds the place. If every probe sorts after
        // it, lo stays 0.
        while (end > 0) {
            const std::size_t probe = end > step ? end - step : 0;
            if (!Collation::less(next.key, next.text, keys_[probe], entries_[probe])) {
                lo = sortedPosition(next.key, next.text, probe + 1, end);
                break;
            }
            end = probe;
            step *= 2;
        }
        const auto first = static_cast<std::ptrdiff_t>(lo);
        const auto last = static_cast<std::ptrdiff_t>(oldLeft);
        const auto shift = static_cast<std::ptrdiff_t>(newLeft);
        // Old rows lo to oldLeft move down by the count of new rows still to place, freeing the
        // slot for this one. Old a c e with batch b d: d goes to row 3 pushing e to 4, then b to
        // row 1 pushing c to 2.
        std::move_backward(keys_.begin() + first, keys_.begin() + last,
                           keys_.begin() + last + shift);
        std::move_backward(entries_.begin() + first, entries_.begin() + last,
                           entries_.begin() + last + shift);
        if (options_.multiSelect)
            std::move_backward(selected_.begin() + first, selected_.begin() + last,
                               selected_.begin() + last + shift);
        if (observer_) {
            for (std::size_t row = lo; row < oldLeft; ++row)
                newRowOf[row] = static_cast<int>(row + newLeft);
        }
        // The current row moves only in the step that shifts the block it stands in.
        if (current_ >= first && current_ < last)
            current = current_ + static_cast<int>(shift);
        oldLeft = lo;
        --newLeft;
        const std::size_t to = oldLeft + newLeft;
        keys_[to] = std::move(next.key);
        entries_[to] = std::move(next.text);
        if (options_.multiSelect)
            selected_[to] = 0;
        // Batch row newLeft stood at oldCount+newLeft after the insert, which is the row the view
        // knows it by.
        if (observer_)
            newRowOf[oldCount + newLeft] = static_cast<int>(to);
    }
    current_ = current;
    if (observer_)
        observer_->reordered(newRowOf);
}

void EntryList::appendAll(const EntryList& other) {
    // appendBatch takes its vector by value, so the entries are copied first; for a self-append
    // the source is never the vector being grown.
    if (options_.sorted || &other == this) {
        appendBatch(other.entries_);
        return;
    }
    // Copied straight in, with no vector in between.
    const std::size_t added = std::min(other.entries_.size(), room());
    if (added > 0)
        appendUnsorted(added, [&] {
            auto from = other.entries_.begin();
            entries_.insert(entries_.end(), from, from + static_cast<std::ptrdiff_t>(added));
        });
    if (added < other.entries_.size())
        throw AccessError(kUnableToInsertLine);
}

void EntryList::insert(int index, std::string text) {
    if (index < 0 || index > count())
        throw ListIndexError(listIndexOutOfBounds(index));
    ensureRoom(1);
    if (options_.sorted) {
        // A sorted list ignores the index and puts the entry at its sorted place.
        append(std::move(text));
        return;
    }
    auto pos = static_cast<std::ptrdiff_t>(index);
    if (observer_)
        observer_->rowsAboutToBeInserted(index, index);
    entries_.insert(entries_.begin() + pos, std::move(text));
    if (options_.multiSelect)
        selected_.insert(selected_.begin() + pos, 0);
    if (current_ >= index)
        ++current_;
    ++version_;
    if (observer_)
        observer_->rowsInserted();
}

void EntryList::replace(int index, std::string text) {
    checkIndex(index);
    entries_[static_cast<std::size_t>(index)] = std::move(text);
    if (options_.sorted)
        keys_[static_cast<std::size_t>(index)] =
            collation_.key(entries_[static_cast<std::size_t>(index)]);
    ++version_;
    if (observer_)
        observer_->rowChanged(index);
}

void EntryList::remove(int index) {
    checkIndex(index);
    auto pos = static_cast<std::ptrdiff_t>(index);
    if (observer_)
        observer_->rowsAboutToBeRemoved(index, index);
    entries_.erase(entries_.begin() + pos);
    if (options_.sorted)
        keys_.erase(keys_.begin() + pos);
    if (options_.multiSelect)
        selected_.erase(selected_.begin() + pos);
    // Removing the current entry leaves none current; a later current row's index drops by one.
    if (current_ == index)
        current_ = -1;
    else if (current_ > index)
        --current_;
    ++version_;
    if (observer_)
        observer_->rowsRemoved();
}

void EntryList::move(int from, int to) {
    checkIndex(from);
    checkIndex(to);
    if (from == to)
        return;
    if (observer_)
        observer_->rowAboutToBeMoved(from, to);
    // Applied to every parallel vector alike. From 1 to 3 turns a b c d into a c d b; from 3 to 1
    // turns it into a d b c.
    auto rotateRows = [from, to](auto& rows) {
        auto first = rows.begin();
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
    };
    rotateRows(entries_);
    if (options_.sorted)
        rotateRows(keys_);
    if (options_.multiSelect)
        rotateRows(selected_);
    if (current_ == from)
        current_ = to;
    else if (from < to && current_ > from && current_ <= to)
        --current_;
    else if (to < from && current_ >= to && current_ < from)
        ++current_;
    ++version_;
    if (observer_)
        observer_->rowMoved();
}

void EntryList::removeCurrent() {
    if (current_ >= 0)
        remove(current_);
}

std::vector<std::string> EntryList::takeAll() {
    if (observer_)
        observer_->aboutToReset();
    std::vector<std::string> taken = std::exchange(entries_, {});
    keys_.clear();
    selected_.clear();
    current_ = -1;
    ++version_;
    if (observer_)
        observer_->wasReset();
    return taken;
}

void EntryList::setCurrent(int index) {
    // A multi-selection list ignores -1; a single-selection list throws ListIndexError for it, as
    // checkIndex rejects any negative index.
    if (options_.multiSelect && index == -1)
        return;
    checkIndex(index);
    current_ = index;
    // Earlier selections stay: making an entry current only adds it to the selection.
    if (options_.multiSelect)
        selected_[static_cast<std::size_t>(index)] = 1;
    if (observer_) {
        if (options_.multiSelect)
            observer_->selectionChanged(index, true);
        observer_->currentChanged(index);
    }
}

void EntryList::setSelected(int index, bool selected) {
    checkIndex(index);
    // Single selection: selecting makes the row current; deselecting the current row clears
    // current_ with no observer call.
    if (!options_.multiSelect) {
        if (selected)
            setCurrent(index);
        else if (current_ == index)
            current_ = -1;
        return;
    }
    selected_[static_cast<std::size_t>(index)] = selected ? 1 : 0;
    if (observer_)
        observer_->selectionChanged(index, selected);
}

} // namespace rotaplan
