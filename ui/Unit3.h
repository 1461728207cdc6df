#pragma once

class QWidget;

// The about box: created on first use, shown modally, hidden between showings.
void openAboutBox(QWidget* mainWindow);
