/*
 * Forwards reads and writes of the selection's colour to the box.
 */
#include "TextAttributes.h"

#include "RichEdit.h"

TColor TTextAttributes::Color() const
{
    return richEdit_->SelectionColor();
}

void TTextAttributes::SetColor(TColor color)
{
    richEdit_->SetSelectionColor(color);
}
