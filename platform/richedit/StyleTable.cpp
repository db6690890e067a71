/*
 * Maps colours to Scintilla style numbers and back, with colors_ indexed by style number. The
 * constructor takes in the named colours, and lookUp adds others when they are first asked for,
 * sending each to the box. Entries are not removed or recoloured, so a style number once given out
 * keeps its colour.
 */
#include "richedit/StyleTable.h"

#include <QColor>
#include <Qsci/qsciscintillabase.h>
#include <algorithm>
#include <limits>

namespace {

// Scintilla's own styles (default, line numbers, brace highlights, ...).
constexpr int FirstReservedStyle = QsciScintillaBase::STYLE_DEFAULT;
constexpr int LastReservedStyle = QsciScintillaBase::STYLE_LASTPREDEFINED;

// At most 3 * 255 * 255 = 195075, which fits an int. Alpha plays no part.
int squaredDistance(const QColor& a, const QColor& b)
{
    const int red = a.red() - b.red();
    const int green = a.green() - b.green();
    const int blue = a.blue() - b.blue();
    return red * red + green * green + blue * blue;
}

} // namespace

StyleTable::StyleTable(QsciScintillaBase* box)
    : box_(box)
    , colors_ { clWindowText }
{
    static_assert(
        Capacity == QsciScintillaBase::STYLE_MAX + 1 - (LastReservedStyle - FirstReservedStyle + 1));
    for (const TColor color : NamedColors)
        StyleFor(color);
}

bool StyleTable::isReserved(int style)
{
    return style >= FirstReservedStyle && style <= LastReservedStyle;
}

int StyleTable::lookUp(TColor color)
{
    for (std::size_t style = 0; style < colors_.size(); ++style) {
        if (colors_[style] == color && !isReserved(int(style)))
            return int(style);
    }
    // A full table does not record the new colour, so ColorOf later gives the neighbour's colour
    // for this style.
    if (ColorsHeld() == Capacity)
        return nearestStyle(color);
    // Fills the reserved places 32 to 39, so that the next colour lands at index 40 and index and
    // style number stay the same.
    if (int(colors_.size()) == FirstReservedStyle)
        colors_.resize(LastReservedStyle + 1, clWindowText);
    const int style = int(colors_.size());
    colors_.push_back(color);
    box_->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, style, ColorToQColor(color));
    return style;
}

TColor StyleTable::ColorOf(int style) const
{
    if (style < 0 || std::size_t(style) >= colors_.size() || isReserved(style))
        return clWindowText;
    return colors_[style];
}

int StyleTable::ColorsHeld() const
{
    const int styles = int(colors_.size());
    // With 41 entries, the eight reserved ones come off and 33 colours remain.
    return styles > LastReservedStyle ? styles - (LastReservedStyle - FirstReservedStyle + 1) : styles;
}

int StyleTable::nearestStyle(TColor color) const
{
    const QColor wanted = ColorToQColor(color);
    int nearest = DefaultStyle;
    int nearestDistance = std::numeric_limits<int>::max();
    for (std::size_t style = 0; style < colors_.size(); ++style) {
        if (isReserved(int(style)))
            continue;
        const int distance = squaredDistance(wanted, ColorToQColor(colors_[style]));
        // Strictly less, so among equally near colours the lowest style wins.
        if (distance < nearestDistance) {
            nearest = int(style);
            nearestDistance = distance;
        }
    }
    return nearest;
}

void StyleTable::ApplyColors() const
{
    // Starts at 1 because lookUp sends no colour for style 0 either.
    for (std::size_t style = 1; style < colors_.size(); ++style) {
        if (!isReserved(int(style)))
            box_->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, style, ColorToQColor(colors_[style]));
    }
}
