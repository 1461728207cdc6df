/*
 * Chooses the two font families and hands out 11-pixel fonts in them. loadProgramFonts must run
 * before windowFont or aboutFont for a loaded face to count: provide overwrites the family
 * variable with the name the file reports, and the getters read those variables.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace rotaplan::ui {

namespace {

QString tahomaFamily = QStringLiteral("Tahoma");
QString msSansSerifFamily = QStringLiteral("MS Sans Serif");

// Registers the face from the file unless the system already has the family.
void provide(QString& family, const QString& file) {
    if (QFontDatabase::families().contains(family))
        return;
    int id = QFontDatabase::addApplicationFont(file);
    // addApplicationFont returns a negative id when the file cannot be loaded; the family then
    // keeps its name, and the SansSerif hint picks a substitute.
    const QStringList loaded = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (!loaded.isEmpty())
        family = loaded.first();
}

QFont pixelFont(const QString& family) {
    QFont font(family);
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

void loadProgramFonts() {
    provide(tahomaFamily, QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    provide(msSansSerifFamily, QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"));
}

QFont windowFont() { return pixelFont(tahomaFamily); }

QFont aboutFont() { return pixelFont(msSansSerifFamily); }

} // namespace rotaplan::ui
