#include "richedit/RichEditLines.h"

#include "richedit/RichEdit.h"

#include <algorithm>

int TRichEditLines::Count()
{
    const int documentLines = richEdit_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    if (richEdit_->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE) == QsciScintillaBase::SC_WRAP_NONE)
        return documentLines;
    richEdit_->FinishWrapping(documentLines - 1);
    return richEdit_->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, documentLines);
}

AnsiString TRichEditLines::Strings(int index)
{
    const std::optional<LaidOutLine> line = find(index);
    if (!line)
        return {};
    const Range range = rangeOf(*line);
    AnsiString text(range.end - range.start + 1, '\0');
    richEdit_->SendScintilla(
        QsciScintillaBase::SCI_GETTEXTRANGE, long(range.start), long(range.end), text.data());
    text.resize(range.end - range.start);
    return text;
}

int TRichEditLines::LineStart(int index)
{
    if (index < 0)
        return 0;
    const std::optional<LaidOutLine> line = find(index);
    return line ? rangeOf(*line).start : richEdit_->TextLength();
}

void TRichEditLines::BeginUpdate()
{
    richEdit_->BeginUpdate();
}

void TRichEditLines::EndUpdate()
{
    richEdit_->EndUpdate();
}

std::optional<TRichEditLines::LaidOutLine> TRichEditLines::find(int index)
{
    const int documentLines = richEdit_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    if (index < 0)
        return std::nullopt;
    if (richEdit_->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE) == QsciScintillaBase::SC_WRAP_NONE) {
        if (index >= documentLines)
            return std::nullopt;
        return LaidOutLine { index, 0 };
    }
    // Every laid-out line holds at least one character or is a whole document line,
    // so an index beyond their sum names no line and needs no layout.
    if (static_cast<long long>(index) >= static_cast<long long>(richEdit_->TextLength()) + documentLines)
        return std::nullopt;
    // The heights of lines the box has not wrapped yet (or not at its present width)
    // are stale; if the line found is among them, wrap and look again.
    richEdit_->FinishWrapping(std::min<int>(
        richEdit_->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, index), documentLines - 1));
    const int documentLine = richEdit_->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, index);
    const int firstOfLine = richEdit_->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, documentLine);
    const int firstAfterLine
        = richEdit_->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, documentLine + 1);
    if (index >= firstAfterLine)
        return std::nullopt;
    return LaidOutLine { documentLine, index - firstOfLine };
}

TRichEditLines::Range TRichEditLines::rangeOf(LaidOutLine line) const
{
    const int lineEnd
        = richEdit_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line.documentLine);
    const int start = wrappedPartStart(line.documentLine, line.wrappedPart);
    const int parts = richEdit_->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, line.documentLine);
    const int end
        = line.wrappedPart + 1 < parts ? wrappedPartStart(line.documentLine, line.wrappedPart + 1) : lineEnd;
    return { start, end };
}

int TRichEditLines::wrappedPartStart(int documentLine, int part) const
{
    int low = richEdit_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, documentLine);
    if (part == 0)
        return low;
    // Scintilla has no message for where a wrapped part starts, but it places any
    // position on its part: the part's start is the first position placed that far down.
    const int top = richEdit_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, low);
    const int partTop
        = top + part * richEdit_->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, documentLine);
    int high = richEdit_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, documentLine);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (richEdit_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, middle) >= partTop)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}
