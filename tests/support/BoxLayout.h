#pragma once

#include "TextModel.h"
#include "richedit/RichEdit.h"

// The box's own layout of one document line at a time, as the model asks for it: how
// many rows the line takes and the top of the row each position is drawn on, both from
// a fresh layout of that line. Never the box's map of laid-out lines, which is what the
// line lookups read and the tests check.
inline TextModel::LineLayout BoxLayout(const TRichEdit* box)
{
    return {
        [box](int line) { return int(box->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, line)); },
        [box](int position) {
            return int(box->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position));
        },
    };
}
