#pragma once

#include "core/editor/MapCatalog.h"

#include <QElapsedTimer>

namespace rotaplan::ui {

// Lets the window paint and answer the user during a scan, a slice of time apart: a full pass
// of the event loop for every directory entry would cost more than the scan itself.
class TimeSlicedPump : public ScanPump {
public:
    TimeSlicedPump();

    bool due() override;
    void pump() override;

private:
    QElapsedTimer sincePump_;
    int entriesSincePump_ = 0;
};

} // namespace rotaplan::ui
