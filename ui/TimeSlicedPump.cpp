#include "ui/TimeSlicedPump.h"

#include <QCoreApplication>

namespace rotaplan::ui {

namespace {

constexpr qint64 kSliceMs = 12;
// The names found since the last pump join the list as one batch before the next, and a batch
// costs far more time than reading its names did: a folder read from the cache fills a slice
// with tens of thousands of names. Capping the batch keeps the window answering every ~25 ms.
constexpr int kMostEntriesPerSlice = 8192;

} // namespace

TimeSlicedPump::TimeSlicedPump() { sincePump_.start(); }

bool TimeSlicedPump::due() {
    return ++entriesSincePump_ >= kMostEntriesPerSlice || sincePump_.hasExpired(kSliceMs);
}

void TimeSlicedPump::pump() {
    QCoreApplication::processEvents();
    sincePump_.restart();
    entriesSincePump_ = 0;
}

} // namespace rotaplan::ui
