#pragma once

#include "core/Colors.h"

#include <string>
#include <vector>

// A letter for each colour the commands use, so that the colours of a text read as a
// string beside it: '.' the default, r(ed), b(lue), g(reen), f(uchsia), '?' any other.
namespace ColorLetters {

inline char letterOf(TColor color)
{
    switch (color) {
    case clRed:
        return 'r';
    case clBlue:
        return 'b';
    case clGreen:
        return 'g';
    case clFuchsia:
        return 'f';
    case clWindowText:
        return '.';
    default:
        return '?';
    }
}

inline TColor colorOf(char letter)
{
    switch (letter) {
    case 'r':
        return clRed;
    case 'b':
        return clBlue;
    case 'g':
        return clGreen;
    case 'f':
        return clFuchsia;
    default:
        return clWindowText;
    }
}

inline std::string lettersOf(const std::vector<TColor>& colors)
{
    std::string letters;
    letters.reserve(colors.size());
    for (const TColor color : colors)
        letters += letterOf(color);
    return letters;
}

} // namespace ColorLetters
