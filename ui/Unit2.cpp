#include "Unit2.h"

void openGameFolderDialog(QWidget*, rotaplan::Workspace&, bool) {}
