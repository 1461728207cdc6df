#pragma once

#include "core/check/MapInfo.h"

#include <QString>

namespace rotaplan::ui {

// A map's facts as the facts window shows them: rich text, the findings in the check's words,
// the marks' colours as the plan draws them.
QString mapFactsHtml(const MapInfo& info);

} // namespace rotaplan::ui
