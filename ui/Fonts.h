#pragma once

#include <QFont>

namespace rotaplan::ui {

// The windows are drawn in Tahoma, the about box in MS Sans Serif, both 11 pixels high. Where
// the system lacks them, the metric-compatible faces shipped with Wine are loaded, else the
// nearest sans face is used.
void loadProgramFonts();
QFont windowFont();
QFont aboutFont();

} // namespace rotaplan::ui
