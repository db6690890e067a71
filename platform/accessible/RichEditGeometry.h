#pragma once

#include <QPoint>
#include <QRect>

class TRichEdit;

// Where a rich text box's lines begin and end and where its characters are drawn, in
// the box's byte positions and its viewport's pixels.
//
// Where a character is drawn depends on how the lines up to it wrap; the box wraps in
// the background and has wrapped what it has painted, but a reader may ask before it
// has, so each of these first has the box finish wrapping up to the line asked about.
class TRichEditGeometry
{
public:
    struct Range
    {
        int start;
        int end;
    };

    explicit TRichEditGeometry(TRichEdit* box);

    // The line from its start up to the next line's start, line break included.
    Range DocumentLineAt(int position) const;
    // The line as the box lays it out: a wrapped part of a long line, ending where the
    // next part starts, or with the line break after the last part.
    Range LaidOutLineAt(int position);
    // The character at position where it is drawn; a line break and the end of the text
    // have no width and sit where their line's text ends.
    QRect CharacterRect(int position);
    // The character drawn nearest to point, or -1 when none is near.
    int PositionAt(QPoint point);

private:
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    void wrapThrough(int position);
    int firstPositionBelow(int from, int to, int y) const;

    TRichEdit* box_;
};
