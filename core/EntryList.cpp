/*
 * Keeps an ordered list of text entries with a current row and, when multi-select is on, a
 * selection flag per row, and reports every change to an optional observer. In sorted style each
 * entry has a collation key in keys_, kept parallel to entries_, and new entries go to their
 * sorted place. Otherwise they go where asked. Each change follows the same order: tell the
 * observer what is coming, change entries_, keys_ and selected_ together, fix current_, bump
 * version_, then tell the observer it happened.
 */
#include "EntryList.h"

#include "ListObserver.h"
#include "PlatformError.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace rotaplan {

// The index is shown as given, negative values such as -1 included.
std::string listIndexOutOfBounds(long long index) {
    return "List index out of bounds (" + std::to_string(index) + ")";
}

EntryList::EntryList(ListStyle style, Collation collation)
    : options_(style), collation_(std::move(collation)) {}

// Every read or change of an existing row passes through here; both -1 and count() throw.
void EntryList::checkIndex(long long index) const {
    if (index < 0 || index >= count())
        throw PlatformError(listIndexOutOfBounds(index));
}

// Written as two comparisons so that size plus more cannot overflow. With capacity_ 10, size 8 and
// more 3, the test 8 > 10 - 3 refuses.
void EntryList::ensureRoom(std::size_t more) const {
    if (more > capacity_ || entries_.size() > capacity_ - more)
        throw PlatformError(kUnableToInsertLine);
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

// A binary search for the first row that sorts after the new entry. With rows a, b, b, c and a new
// b, it returns 3, after both existing b rows.
std::size_t EntryList::sortedPosition(const std::string& key, const std::string& text) const {
    // After equal entries, so that duplicates stand side by side in the order they came.
    std::size_t lo = 0, hi = keys_.size();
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
    // A sorted list ignores the requested place and puts the entry at its sorted position.
    if (options_.sorted) {
        ensureRoom(1);
        std::string key = collation_.key(text);
        std::size_t pos = sortedPosition(key, text);
        if (observer_)
            observer_->rowsAboutToBeInserted(static_cast<int>(pos), static_cast<int>(pos));
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(text));
        keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(key));
        if (options_.multiSelect)
            selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(pos), 0);
        // current_ keeps pointing at the same entry: an insert at or before it moves it down by
        // one.
        if (current_ >= static_cast<int>(pos))
            ++current_;
        ++version_;
        if (observer_)
            observer_->rowsInserted();
        return;
    }
    insert(count(), std::move(text));
}

// Never negative: if entries ever exceed capacity_, this gives 0.
std::size_t EntryList::room() const {
    return capacity_ > entries_.size() ? capacity_ - entries_.size() : 0;
}

// Announces rows count() through count() + added - 1 before fill runs. fill must add exactly
// `added` entries at the end; the new rows then get clear selection flags. keys_ is not touched,
// so this suits only unsorted lists.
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
    // As many as fit are added, and only then does it throw. With room 3 and 5 texts, 3 are added
    // and 2 are dropped before the error.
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
        throw PlatformError(kUnableToInsertLine);
}

// Adds a batch to a sorted list in two steps that the observer sees separately. First the batch,
// sorted among itself, is appended as one insert. Then, only if it does not already follow the old
// rows, a single merge of the two sorted runs moves every row to its place.
void EntryList::mergeSorted(std::vector<std::string> texts) {
    const std::size_t oldCount = entries_.size();
    const std::size_t added = texts.size();
    std::vector<std::string> keys;
    keys.reserve(added);
    for (const auto& t : texts)
        keys.push_back(collation_.key(t));
    std::vector<std::size_t> order(added);
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices stably keeps equal texts in the order they came, as single appends would.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return Collation::less(keys[a], texts[a], keys[b], texts[b]);
    });

    // The new rows arrive sorted at the end, then every row moves to its place: a view sees one
    // insert and at most one reorder, whatever the size of the batch.
    if (observer_)
        observer_->rowsAboutToBeInserted(static_cast<int>(oldCount),
                                         static_cast<int>(oldCount + added) - 1);
    entries_.reserve(oldCount + added);
    keys_.reserve(oldCount + added);
    for (std::size_t k : order) {
        entries_.push_back(std::move(texts[k]));
        keys_.push_back(std::move(keys[k]));
    }
    if (options_.multiSelect)
        selected_.resize(oldCount + added, 0);
    ++version_;
    if (observer_)
        observer_->rowsInserted();

    auto rowLess = [this](std::size_t a, std::size_t b) {
        return Collation::less(keys_[a], entries_[a], keys_[b], entries_[b]);
    };
    // If the first new row does not sort before the last old one, the whole list is already in
    // order and no reorder is reported. A list that was empty before the batch never needs one.
    if (oldCount == 0 || !rowLess(oldCount, oldCount - 1))
        return;

    std::vector<std::size_t> fromRow;
    fromRow.reserve(oldCount + added);
    std::size_t i = 0, j = oldCount;
    while (i < oldCount || j < oldCount + added) {
        // The old row wins ties, so equal entries keep old before new, as sortedPosition does. Old
        // a, c with new b, d give fromRow 0, 2, 1, 3.
        if (j == oldCount + added || (i < oldCount && !rowLess(j, i)))
            fromRow.push_back(i++);
        else
            fromRow.push_back(j++);
    }
    if (observer_)
        observer_->aboutToReorder();
    std::vector<std::string> mergedEntries, mergedKeys;
    std::vector<unsigned char> mergedSelected;
    mergedEntries.reserve(fromRow.size());
    mergedKeys.reserve(fromRow.size());
    // newRowOf maps each old position to its new one, for current_ and for the observer. In that
    // example it is 0, 2, 1, 3.
    std::vector<int> newRowOf(fromRow.size());
    for (std::size_t row = 0; row < fromRow.size(); ++row) {
        std::size_t from = fromRow[row];
        newRowOf[from] = static_cast<int>(row);
        mergedEntries.push_back(std::move(entries_[from]));
        mergedKeys.push_back(std::move(keys_[from]));
        if (options_.multiSelect)
            mergedSelected.push_back(selected_[from]);
    }
    entries_ = std::move(mergedEntries);
    keys_ = std::move(mergedKeys);
    if (options_.multiSelect)
        selected_ = std::move(mergedSelected);
    // The current row follows its entry to its new place.
    if (current_ >= 0)
        current_ = newRowOf[static_cast<std::size_t>(current_)];
    if (observer_)
        observer_->reordered(newRowOf);
}

void EntryList::appendAll(const EntryList& other) {
    // A sorted list must place each entry itself. A list added to itself goes through a copy,
    // because the standard does not allow vector::insert to take a range from the same vector.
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
        throw PlatformError(kUnableToInsertLine);
}

void EntryList::insert(int index, std::string text) {
    // index may equal count(), which appends at the end.
    if (index < 0 || index > count())
        throw PlatformError(listIndexOutOfBounds(index));
    ensureRoom(1);
    // A sorted list ignores the index, but the index must still be in range, since it was checked
    // above.
    if (options_.sorted) {
        append(std::move(text));
        return;
    }
    auto pos = static_cast<std::ptrdiff_t>(index);
    if (observer_)
        observer_->rowsAboutToBeInserted(index, index);
    entries_.insert(entries_.begin() + pos, std::move(text));
    if (options_.multiSelect)
        selected_.insert(selected_.begin() + pos, 0);
    // A row inserted at the current position pushes the current entry down by one.
    if (current_ >= index)
        ++current_;
    ++version_;
    if (observer_)
        observer_->rowsInserted();
}

void EntryList::replace(int index, std::string text) {
    checkIndex(index);
    entries_[static_cast<std::size_t>(index)] = std::move(text);
    // The key is recomputed for the new text, and the row stays where it is.
    if (options_.sorted)
        keys_[static_cast<std::size_t>(index)] = collation_.key(entries_[static_cast<std::size_t>(index)]);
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
    // Removing the current row leaves no current row rather than moving to a neighbour.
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
    // Takes the row out at `from`, puts it at `to` and shifts the rows between by one: rows a b c
    // d with move(0, 2) become b c a d.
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
    // The current row follows a moved entry. Otherwise it shifts by one when it lies in the span
    // the move passed over: in that example, current 2 (c) becomes 1.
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

// Hands the entries over without copying and leaves the list empty with no current row; the
// observer sees a reset rather than removals.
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
    // In multi-select mode -1 is ignored. In single mode it still reaches checkIndex and throws.
    if (options_.multiSelect && index == -1)
        return;
    checkIndex(index);
    current_ = index;
    // Making a row current also selects it, but no other row is deselected.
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
    // Without multi-select, the current row is the selection. Selecting a row makes it current;
    // deselecting clears current only if it was that row, and the observer is not told.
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
