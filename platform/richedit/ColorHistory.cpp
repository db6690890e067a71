/*
 * Keeps a list of entries with a cursor, done_, between what is done and what can be redone.
 * Recording cuts off the undone entries and appends a new one; undo and redo move the cursor by
 * one entry through step, which first checks that the entry fits the action. A mismatch empties
 * the history through lostStep, and the caller gets nothing back.
 */
#include "richedit/ColorHistory.h"

#include <QtGlobal>

void ColorHistory::Clear()
{
    entries_.clear();
    done_ = 0;
}

void ColorHistory::push(Entry entry)
{
    // Scintilla forgets the redo steps when a new change is made; so does this.
    entries_.resize(done_);
    entries_.push_back(std::move(entry));
    done_ = entries_.size();
}

void ColorHistory::RecordInsertion(int position, int length)
{
    push({ Action::Insertion, position, length, {}, {} });
}

void ColorHistory::SetInsertedColors(StyleRuns colors)
{
    // If the history is empty or its last done entry is another action, the colours are dropped.
    if (done_ > 0 && entries_[done_ - 1].action == Action::Insertion)
        entries_[done_ - 1].colors = std::move(colors);
}

void ColorHistory::RecordRemoval(int position, StyleRuns colors)
{
    const int length = static_cast<int>(colors.Length());
    push({ Action::Removal, position, length, std::move(colors), {} });
}

int ColorHistory::RecordColorChange(ColorChange change)
{
    push({ Action::ColorChange, 0, 0, {}, std::move(change) });
    // The new entry's index: with two entries done it gets token 2, and done_ becomes 3.
    return static_cast<int>(done_ - 1);
}

bool ColorHistory::matches(const Entry& entry, Action action, int position, int length) const
{
    if (entry.action != action)
        return false;
    // Colour changes have no position to compare; their token is checked before step is called.
    return action == Action::ColorChange || (entry.position == position && entry.length == length);
}

ColorHistory::Entry* ColorHistory::step(bool undo, Action action, int position, int length)
{
    const bool available = undo ? done_ > 0 : done_ < entries_.size();
    // With nothing to undo this wraps around, but available is then false and the index is not
    // used.
    const std::size_t index = undo ? done_ - 1 : done_;
    if (!available || !matches(entries_[index], action, position, length)) {
        lostStep();
        return nullptr;
    }
    done_ = undo ? done_ - 1 : done_ + 1;
    return &entries_[index];
}

void ColorHistory::lostStep()
{
    qWarning("The colour history lost step with the text's undo history; the colours of earlier edits are "
             "no longer restored");
    Clear();
}

std::optional<StyleRuns> ColorHistory::Undo(Action action, int position, int length)
{
    Entry* entry = step(true, action, position, length);
    if (!entry || action != Action::Removal)
        return std::nullopt;
    // A copy, so the entry still has its colours if the removal is redone and undone again.
    return entry->colors;
}

std::optional<StyleRuns> ColorHistory::Redo(Action action, int position, int length)
{
    Entry* entry = step(false, action, position, length);
    if (!entry || action != Action::Insertion)
        return std::nullopt;
    return entry->colors;
}

ColorChange* ColorHistory::ColorChangeUndone(int token)
{
    if (token != static_cast<int>(done_) - 1) {
        lostStep();
        return nullptr;
    }
    Entry* entry = step(true, Action::ColorChange, 0, 0);
    return entry ? &entry->colorChange : nullptr;
}

ColorChange* ColorHistory::ColorChangeRedone(int token)
{
    // Undo left done_ at the undone entry, so token 2, undone when done_ was 3, is redone when
    // done_ is 2.
    if (token != static_cast<int>(done_)) {
        lostStep();
        return nullptr;
    }
    Entry* entry = step(false, Action::ColorChange, 0, 0);
    // Points into entries_, so it must be used before the history next records or clears.
    return entry ? &entry->colorChange : nullptr;
}
