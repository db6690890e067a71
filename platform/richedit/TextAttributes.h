#pragma once

#include "core/Colors.h"
#include "richedit/RichEdit.h"

// The character attributes of a rich text box's selection.
class TTextAttributes
{
public:
    explicit TTextAttributes(TRichEdit* richEdit)
        : richEdit_(richEdit)
    {
    }

    // The colour of the selection's first character; on an empty selection, the
    // colour text typed at the caret would take.
    TColor Color() const { return richEdit_->SelectionColor(); }
    // Colours every selected character; on an empty selection, sets the colour of
    // the text typed next at the caret and changes no character.
    void SetColor(TColor color) { richEdit_->SetSelectionColor(color); }

private:
    TRichEdit* richEdit_;
};
