#include "Unit3.h"

void openAboutBox(QWidget*) {}
