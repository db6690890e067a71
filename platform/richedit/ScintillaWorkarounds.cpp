/*
 * Changes the application-wide font only where its kerning or letter spacing differs.
 */
#include "richedit/ScintillaWorkarounds.h"

#include <QApplication>
#include <QFont>

namespace ScintillaWorkarounds {

void MeasureCharactersAlone()
{
    QFont font = QApplication::font();
    // A font already set this way stays, sparing widgets a font change.
    if (!font.kerning() && font.letterSpacingType() == QFont::PercentageSpacing
        && font.letterSpacing() == 100)
        return;
    font.setKerning(false);
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    QApplication::setFont(font);
}

} // namespace ScintillaWorkarounds
