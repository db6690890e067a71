#include "core/Fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace {

// The faces that stand in for "MS Sans Serif" and its kin, bitmap faces that do not
// scale, in the order a character is looked for in them.
QStringList sansSerifFamilies()
{
#ifdef Q_OS_WIN
    // Its scalable successor, then the Traditional Chinese faces Windows has, newest
    // first: left to Qt, the captions would take the Japanese or Simplified Chinese
    // forms of an English system's first CJK face.
    return { QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Microsoft JhengHei UI"),
        QStringLiteral("Microsoft JhengHei"), QStringLiteral("PMingLiU") };
#else
    // fontconfig's alias picks this system's own face, and CJK text falls back to
    // the CJK face it prefers.
    return { QStringLiteral("Sans Serif") };
#endif
}

} // namespace

QFont FontFromDesign(const QString& faceName, int height)
{
    QFont font;
    if (faceName.contains(QLatin1String("Sans Serif"), Qt::CaseInsensitive) || faceName.isEmpty()) {
        // Any face missing here falls back as Qt's own fallbacks do.
        font.setFamilies(sansSerifFamilies());
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamily(faceName);
    }
    if (height != 0)
        font.setPixelSize(height < 0 ? -height : height);
    return font;
}
