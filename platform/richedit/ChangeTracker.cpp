/*
 * Carries a text change through two stages. Announced first completes the change before it, then
 * adjusts the length and the history and keeps the new change in pending_; Complete, once the text
 * has really changed, colours an insertion and emits the signals. Undoing or redoing a colour
 * change has no second stage: the styles are swapped at once. While the whole text is replaced,
 * lengths and signals go on, but neither history nor colours are touched.
 */
#include "richedit/ChangeTracker.h"

#include "richedit/BoxStyles.h"
#include "richedit/InsertionColorRule.h"
#include "richedit/StyleTable.h"

#include <Qsci/qsciscintillabase.h>
#include <string_view>
#include <utility>

using Sci = QsciScintillaBase;

ChangeTracker::ChangeTracker(
    QsciScintillaBase* box, BoxStyles& styles, StyleTable& styleTable, InsertionColorRule& insertionColor)
    : box_(box)
    , styles_(styles)
    , styleTable_(styleTable)
    , insertionColor_(insertionColor)
{
}

void ChangeTracker::Announced(int position, int modificationType, int length, int token)
{
    // Whatever was announced before has been made by now.
    Complete();
    // Checked after Complete, so a real change still pending when composing starts is reported.
    if (composing_)
        return;
    const Origin origin = (modificationType & Sci::SC_PERFORMED_UNDO) ? Origin::Undo
        : (modificationType & Sci::SC_PERFORMED_REDO)                 ? Origin::Redo
                                                                      : Origin::User;
    if (modificationType & Sci::SC_MOD_BEFOREINSERT)
        beforeInsertion(position, length, origin);
    else if (modificationType & Sci::SC_MOD_BEFOREDELETE)
        beforeRemoval(position, length, origin);
    else if (modificationType & Sci::SC_MOD_CONTAINER)
        colorChangeUndoneOrRedone(token, origin);
}

void ChangeTracker::BeginReplacingText()
{
    // A change still pending belongs to the old text, so it is finished before the flag is set and
    // the history cleared.
    Complete();
    pasted_.reset();
    history_.Clear();
    replacingText_ = true;
}

void ChangeTracker::EndReplacingText()
{
    // Called while the flag is still set, so that the last insertion of the replacement is
    // reported but not coloured.
    Complete();
    replacingText_ = false;
}

void ChangeTracker::RecordColorChange(ColorChange change)
{
    if (change.start >= change.end)
        return;
    const int start = change.start;
    const int end = change.end;
    // The entry's index is the token Scintilla's undo action carries, so the entry has to come
    // first. The move empties change, hence the copies of start and end.
    const int token = history_.RecordColorChange(std::move(change));
    // Not coalesced: a colour change is an undo step of its own.
    box_->SendScintilla(Sci::SCI_ADDUNDOACTION, token, 0L);
    emit ColorsChanged(start, end);
}

void ChangeTracker::beforeInsertion(int position, int length, Origin origin)
{
    // Counted at the announcement, so the length already includes the new text when insertedStyles
    // passes it on.
    textLength_ += length;
    PendingChange change { true, position, length, origin, std::nullopt };
    if (!replacingText_) {
        // Undoing a removal puts text back, so an insertion made by undo is matched with a Removal
        // entry, and one made by redo with an Insertion entry.
        if (origin == Origin::User)
            history_.RecordInsertion(position, length);
        else if (origin == Origin::Undo)
            change.colors = history_.Undo(ColorHistory::Action::Removal, position, length);
        else
            change.colors = history_.Redo(ColorHistory::Action::Insertion, position, length);
    }
    pending_ = std::move(change);
}

void ChangeTracker::beforeRemoval(int position, int length, Origin origin)
{
    emit TextAboutToBeRemoved(position, length);
    if (!replacingText_) {
        // The styles go when the text does, so they are read now, while Scintilla still holds
        // them.
        if (origin == Origin::User)
            history_.RecordRemoval(position, styles_.ReadRuns(position, position + length));
        else if (origin == Origin::Undo)
            history_.Undo(ColorHistory::Action::Insertion, position, length);
        else
            history_.Redo(ColorHistory::Action::Removal, position, length);
    }
    textLength_ -= length;
    pending_ = PendingChange { false, position, length, origin, std::nullopt };
}

void ChangeTracker::colorChangeUndoneOrRedone(int token, Origin origin)
{
    ColorChange* change
        = origin == Origin::Undo ? history_.ColorChangeUndone(token) : history_.ColorChangeRedone(token);
    if (!change)
        return;
    // Swaps the styles: with start 4 and three styles in before, those of 4 up to 7 are read,
    // overwritten, and kept in before for the opposite step.
    for (ColoredSpan& span : change->spans) {
        const int end = span.start + static_cast<int>(span.before.Length());
        StyleRuns replaced = styles_.ReadRuns(span.start, end);
        styles_.Write(span.start, span.before);
        span.before = std::move(replaced);
    }
    emit ColorsChanged(change->start, change->end);
}

void ChangeTracker::Complete()
{
    if (!pending_)
        return;
    // Emptied before any signal goes out, so a slot that leads back to Complete does not finish
    // the same change twice.
    const PendingChange change = *std::exchange(pending_, std::nullopt);
    if (change.insertion) {
        if (!replacingText_)
            colorInsertion(change);
        emit TextInserted(change.position, change.length);
        if (change.length >= LargeInsertion)
            emit WrappingLeftToTheBackground();
    } else {
        emit TextRemoved(change.position, change.length);
    }
}

void ChangeTracker::colorInsertion(const PendingChange& change)
{
    if (change.origin != Origin::User) {
        // There are no colours here if the history lost step; the text then keeps the styling
        // Scintilla gave it.
        if (change.colors)
            styles_.Write(change.position, *change.colors);
        return;
    }
    StyleRuns styles = insertedStyles(change.position, change.length);
    // Comes after insertedStyles, which still asks the rule for its style.
    insertionColor_.Forget();
    styles_.Write(change.position, styles);
    history_.SetInsertedColors(std::move(styles));
}

// The styles of text just inserted: its own colours if it is the coloured text being
// pasted, the insertion colour for the rest.
StyleRuns ChangeTracker::insertedStyles(int position, int length)
{
    const int insertionStyle = insertionColor_.StyleForInsertion(position, length, textLength_);
    // Taken out whether or not it matches, so these colours cannot reach a later insertion.
    const std::optional<ColoredText> pasted = std::exchange(pasted_, std::nullopt);
    const auto isPasted = [&] {
        const auto* inserted = reinterpret_cast<const char*>(
            box_->SendScintilla(Sci::SCI_GETRANGEPOINTER, position, long(length)));
        return pasted->text == std::string_view(inserted, length);
    };
    // The inserted bytes must equal the pasted text, or its run lengths would not fit them;
    // otherwise the whole insertion takes one style.
    if (!pasted || pasted->colors.empty() || !isPasted())
        return StyleRuns::Uniform(static_cast<unsigned char>(insertionStyle), length);
    StyleRuns styles;
    // Runs of 3 in red and 2 without a colour give three bytes of red's style and two of the
    // insertion style.
    for (const ColorRun& run : pasted->colors)
        styles.Append(
            static_cast<unsigned char>(run.color ? styleTable_.StyleFor(*run.color) : insertionStyle),
            run.length);
    return styles;
}
