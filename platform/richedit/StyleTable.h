#pragma once

#include "core/Colors.h"

#include <vector>

class QsciScintillaBase;

// The box's colours as Scintilla styles: style 0 is the default text colour and every
// other colour in use gets a style of its own. Scintilla keeps one style byte per
// character and reserves eight styles for itself, so at most Capacity colours can be
// held at once; beyond that a new colour takes the style of the nearest colour held.
//
// Giving a style its colour makes Scintilla lay out the whole text again, so the named
// colours have their styles from the start and only other colours cost that, once.
class StyleTable
{
public:
    static constexpr int Capacity = 248;
    static constexpr int DefaultStyle = 0;

    explicit StyleTable(QsciScintillaBase* box);

    int StyleFor(TColor color)
    {
        // Commands colour many words in a few colours, one after another.
        if (color != lastColor_) {
            lastStyle_ = lookUp(color);
            lastColor_ = color;
        }
        return lastStyle_;
    }
    TColor ColorOf(int style) const;
    int ColorsHeld() const;
    // Sends every colour to the box again, after the palette (and so the system
    // colours) changed.
    void ApplyColors() const;

private:
    int lookUp(TColor color);
    int nearestStyle(TColor color) const;
    static bool isReserved(int style);

    QsciScintillaBase* box_;
    // Indexed by style; reserved styles hold nothing.
    std::vector<TColor> colors_;
    TColor lastColor_ = clWindowText;
    int lastStyle_ = DefaultStyle;
};
