/*
 * Packs a Qt colour's 8-bit channels into a TColor, red lowest.
 */
#include "color/Color.h"

#include <QColor>

TColor QColorToColor(const QColor& color)
{
    return RgbToColor(color.red(), color.green(), color.blue());
}
