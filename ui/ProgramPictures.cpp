#include "ui/ProgramPictures.h"

#include <QString>

// The resources live in a static library, whose registration the linker would drop unless called.
static void registerResources() { Q_INIT_RESOURCE(rotaplan); }

namespace rotaplan::ui {

namespace {

void ensureResources() {
    static const bool registered = (registerResources(), true);
    (void)registered;
}

} // namespace

QIcon programIcon() {
    ensureResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/rotaplan16.png"));
    icon.addFile(QStringLiteral(":/rotaplan32.png"));
    return icon;
}

QPixmap aboutPicture() {
    ensureResources();
    return QPixmap(QStringLiteral(":/about.jpg"));
}

} // namespace rotaplan::ui
