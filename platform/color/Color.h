#pragma once

#include <QtGlobal>

class QColor;

// A colour as 0x00BBGGRR. Values with the top bit set name a colour of the
// system's palette rather than a fixed one.
using TColor = qint32;

constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGreen = 0x008000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// The fixed colours that have names.
constexpr TColor NamedColors[] = { clRed, clBlue, clGreen, clFuchsia, clBlack, clWhite };

constexpr TColor clSystemColor = qint32(0x80000000);
constexpr TColor clWindow = clSystemColor | 0x05;
constexpr TColor clWindowText = clSystemColor | 0x08;
constexpr TColor clBtnFace = clSystemColor | 0x0F;

// The system colours the program names; ColorToQColor shows any other as clWindowText.
constexpr TColor SystemColors[] = { clWindow, clWindowText, clBtnFace };

// A fixed colour of these red, green and blue values (each 0 to 255).
constexpr TColor RgbToColor(int red, int green, int blue)
{
    return TColor(red | (green << 8) | (blue << 16));
}

// The fixed colour of a Qt colour's red, green and blue, its alpha left out.
TColor QColorToColor(const QColor& color);
