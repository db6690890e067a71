/*
 * Holds one style and its position, and falls back on the styles Scintilla has for the bytes
 * beside an insertion already made.
 */
#include "richedit/InsertionColorRule.h"

#include <Qsci/qsciscintillabase.h>

InsertionColorRule::InsertionColorRule(const QsciScintillaBase* box)
    : box_(box)
{
}

void InsertionColorRule::Set(int position, int style)
{
    style_ = style;
    position_ = position;
}

std::optional<int> InsertionColorRule::StyleSetAt(int position) const
{
    // Forgetting empties only style_, so a matching stale position_ still gives nothing.
    return position == position_ ? style_ : std::nullopt;
}

int InsertionColorRule::StyleForInsertion(int position, int length, int textLength) const
{
    if (const std::optional<int> style = StyleSetAt(position))
        return *style;
    if (position > 0)
        return int(box_->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position - 1));
    // Nothing before: a word processor's user expects the colour of what follows.
    if (length < textLength)
        return int(box_->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, length));
    // The insertion is the whole text, with no neighbour to copy.
    return 0;
}
