/*
 * Turns layout colour names into TColor values, and those into the QColor to paint with.
 */
#include "core/Colors.h"

#include "core/Exception.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <array>
#include <utility>

QColor ColorToQColor(TColor c)
{
    if (c & clSystemColor) {
        // The palette is read at each call, so a QColor obtained earlier does not follow a later
        // palette change.
        const QPalette palette = QApplication::palette();
        switch (c) {
        case clWindow:
            return palette.color(QPalette::Active, QPalette::Base);
        case clBtnFace:
            return palette.color(QPalette::Active, QPalette::Button);
        default:
            return palette.color(QPalette::Active, QPalette::WindowText);
        }
    }
    // Red is the lowest byte: clGreen, 0x008000, gives red 0, green 128, blue 0.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor StringToColor(const QString& name)
{
    static constexpr std::array<std::pair<const char*, TColor>, 9> names { {
        { "clRed", clRed },
        { "clBlue", clBlue },
        { "clGreen", clGreen },
        { "clFuchsia", clFuchsia },
        { "clBlack", clBlack },
        { "clWhite", clWhite },
        { "clWindow", clWindow },
        { "clWindowText", clWindowText },
        { "clBtnFace", clBtnFace },
    } };
    // The match is exact and case-sensitive, so "clred" ends in the throw.
    for (const auto& [colorName, color] : names) {
        if (name == QLatin1String(colorName))
            return color;
    }
    throw EConvertError("'" + name.toStdString() + "' is not a valid colour");
}
