#include "TimeSlicedPump.h"

#include <QCoreApplication>

namespace rotaplan::ui {

namespace {

constexpr qint64 kSliceMs = 12;

} // namespace

TimeSlicedPump::TimeSlicedPump() {
    sincePump_.start();
}

bool TimeSlicedPump::due() {
    return sincePump_.hasExpired(kSliceMs);
}

void TimeSlicedPump::pump() {
    QCoreApplication::processEvents();
    sincePump_.restart();
}

} // namespace rotaplan::ui
