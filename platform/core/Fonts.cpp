#include "core/Fonts.h"

#include <QFont>
#include <QString>

QFont FontFromDesign(const QString& faceName, int height)
{
    QFont font;
    // "MS Sans Serif" and its kin are bitmap faces of another system; the sans-serif
    // alias picks this system's own face, and CJK text falls back to a CJK face.
    if (faceName.contains(QLatin1String("Sans Serif"), Qt::CaseInsensitive) || faceName.isEmpty()) {
        font.setFamily(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamily(faceName);
    }
    if (height != 0)
        font.setPixelSize(height < 0 ? -height : height);
    return font;
}
