#pragma once

#include "core/AnsiString.h"

#include <optional>

class TRichEdit;

// The lines of a rich text box as the box lays them out: where a long line wraps,
// each wrapped part is a line of its own, without a line break.
class TRichEditLines
{
public:
    explicit TRichEditLines(TRichEdit* richEdit)
        : richEdit_(richEdit)
    {
    }

    // Each of these first has the box finish wrapping the lines it needs.
    int Count();
    // Line index without its line break; an index outside the lines reads as "".
    AnsiString Strings(int index);
    AnsiString operator[](int index) { return Strings(index); }

    // The position where line index starts: 0 before the first line, the end of
    // the text past the last one.
    int LineStart(int index);

    void BeginUpdate();
    void EndUpdate();

private:
    struct LaidOutLine
    {
        int documentLine;
        int wrappedPart;
    };
    struct Range
    {
        int start;
        int end;
    };

    std::optional<LaidOutLine> find(int index);
    Range rangeOf(LaidOutLine line) const;
    int wrappedPartStart(int documentLine, int part) const;

    TRichEdit* richEdit_;
};
