#include "accessible/RichEditGeometry.h"

#include "richedit/RichEdit.h"

#include <algorithm>

using Sci = QsciScintillaBase;

TRichEditGeometry::TRichEditGeometry(TRichEdit* box)
    : box_(box)
{
}

long TRichEditGeometry::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return box_->SendScintilla(message, wParam, lParam);
}

TRichEditGeometry::Range TRichEditGeometry::DocumentLineAt(int position) const
{
    const int line = send(Sci::SCI_LINEFROMPOSITION, position);
    return { int(send(Sci::SCI_POSITIONFROMLINE, line)), int(send(Sci::SCI_POSITIONFROMLINE, line + 1)) };
}

// Each position is placed on its own line's layout, which needs no wrapping of the rest
// of the text.
TRichEditGeometry::Range TRichEditGeometry::LaidOutLineAt(int position)
{
    const Range line = DocumentLineAt(position);
    if (send(Sci::SCI_GETWRAPMODE) == Sci::SC_WRAP_NONE)
        return line;
    wrapThrough(position);
    const int textEnd = send(Sci::SCI_GETLINEENDPOSITION, send(Sci::SCI_LINEFROMPOSITION, position));
    const int drawn = std::min(position, textEnd);
    const int top = send(Sci::SCI_POINTYFROMPOSITION, 0, drawn);
    const int start = firstPositionBelow(line.start, drawn, top - 1);
    const int nextPart = firstPositionBelow(drawn + 1, textEnd, top);
    return { start, nextPart <= textEnd ? nextPart : line.end };
}

QRect TRichEditGeometry::CharacterRect(int position)
{
    wrapThrough(position);
    const int line = send(Sci::SCI_LINEFROMPOSITION, position);
    const int textEnd = send(Sci::SCI_GETLINEENDPOSITION, line);
    const int drawn = std::min(position, textEnd);
    const int y = send(Sci::SCI_POINTYFROMPOSITION, 0, drawn);
    const int height = int(send(Sci::SCI_TEXTHEIGHT, line));
    if (position >= textEnd)
        return QRect(send(Sci::SCI_POINTXFROMPOSITION, 0, drawn), y, 0, height);
    // The engine's own edges of the character: where a line holds right-to-left text, a
    // character is not drawn from its position's x to the next one's.
    const int left = send(Sci::SCI_CHARACTERLEFTFROMPOSITION, position);
    const int right = send(Sci::SCI_CHARACTERRIGHTFROMPOSITION, position);
    return QRect(left, y, right - left, height);
}

int TRichEditGeometry::PositionAt(QPoint point)
{
    const int lastShown = send(Sci::SCI_GETFIRSTVISIBLELINE) + send(Sci::SCI_LINESONSCREEN);
    box_->FinishWrapping(send(Sci::SCI_DOCLINEFROMVISIBLE, lastShown));
    return int(send(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, point.x(), point.y()));
}

void TRichEditGeometry::wrapThrough(int position)
{
    box_->FinishWrapping(send(Sci::SCI_LINEFROMPOSITION, position));
}

// The first position from `from` to `to` drawn lower than y, or to + 1 if none is.
int TRichEditGeometry::firstPositionBelow(int from, int to, int y) const
{
    int low = from;
    int high = to + 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (send(Sci::SCI_POINTYFROMPOSITION, 0, middle) > y)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}
