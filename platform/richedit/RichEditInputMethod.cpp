/*
 * Answers the queries from one stretch of the caret's line, at most about SurroundingBytes long.
 * Answer takes caret and anchor from the box, surroundingOf cuts the stretch, and text, offsets
 * and selection are given relative to it, so they agree with each other.
 */
#include "richedit/RichEditInputMethod.h"

#include "richedit/RichEdit.h"

#include <QString>
#include <algorithm>

namespace RichEditInputMethod {

namespace {

// Input methods look at a few words around the caret; more only costs every key.
constexpr int SurroundingBytes = 4000;

struct Surrounding
{
    int start;
    int end;
};

// The start of the UTF-8 character that position is in.
int characterStart(const TRichEdit& box, int position)
{
    // UTF-8 continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80. Three steps back
    // suffice, as a character has at most four bytes.
    const auto isContinuation = [&](int at) {
        return (box.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, at) & 0xC0) == 0x80;
    };
    for (int back = 0; back < 3 && position > 0 && isContinuation(position); ++back)
        --position;
    return position;
}

Surrounding surroundingOf(const TRichEdit& box, int caret)
{
    const int line = int(box.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret));
    const int lineStart = int(box.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    const int lineEnd = int(box.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line));
    // With the caret at 10000 in a line from 3000 to 20000, this gives 8000 to 12000; an end that
    // falls inside a character moves back to its start.
    const int start = std::max(lineStart, characterStart(box, std::max(0, caret - SurroundingBytes / 2)));
    int end = std::min(lineEnd, caret + SurroundingBytes / 2);
    if (end < lineEnd)
        end = characterStart(box, end);
    return { start, end };
}

} // namespace

bool ReadsText(Qt::InputMethodQuery query)
{
    return query == Qt::ImSurroundingText || query == Qt::ImCursorPosition || query == Qt::ImAnchorPosition
        || query == Qt::ImCurrentSelection;
}

std::optional<QVariant> Answer(const TRichEdit& box, Qt::InputMethodQuery query)
{
    if (!ReadsText(query))
        return std::nullopt;
    const int caret = int(box.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const int anchor = int(box.SendScintilla(QsciScintillaBase::SCI_GETANCHOR));
    const Surrounding around = surroundingOf(box, caret);
    // Measuring the decoded text gives UTF-16 units: an é before the caret is two bytes but one
    // unit. A position outside the stretch counts as its nearest end.
    const auto offsetOf = [&](int position) {
        return int(box.TextRange(around.start, std::clamp(position, around.start, around.end)).size());
    };
    switch (query) {
    case Qt::ImSurroundingText:
        return box.TextRange(around.start, around.end);
    case Qt::ImCursorPosition:
        return offsetOf(caret);
    case Qt::ImAnchorPosition:
        return offsetOf(anchor);
    default: {
        const int selectionStart = std::clamp(std::min(caret, anchor), around.start, around.end);
        const int selectionEnd = std::clamp(std::max(caret, anchor), around.start, around.end);
        return box.TextRange(selectionStart, selectionEnd);
    }
    }
}

} // namespace RichEditInputMethod
