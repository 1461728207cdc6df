#pragma once

#include <QIcon>
#include <QPixmap>

namespace rotaplan::ui {

// The pictures compiled into the program.

// The program's icon, 16 x 16 and 32 x 32.
QIcon programIcon();
// The about box's picture, 50 x 48.
QPixmap aboutPicture();

} // namespace rotaplan::ui
