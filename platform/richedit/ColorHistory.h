#pragma once

#include "richedit/StyleBatch.h"
#include "richedit/StyleRuns.h"

#include <optional>
#include <vector>

// The colours that Scintilla's undo history leaves out. Scintilla records the text of
// every insertion and removal and gives undone text back uncoloured, and it records
// colour changes not at all; this history runs beside Scintilla's, one entry for each
// of its actions, and keeps what the characters' colours were.
//
// Text changes are entered as Scintilla makes them; a colour change is entered here
// and as a container action of Scintilla's, whose token is the value Record returns.
// Undo and redo walk both histories together; an entry that does not match the action
// Scintilla undoes means the two have parted, and this one then forgets everything
// rather than colour the wrong characters.
class ColorHistory
{
public:
    enum class Action {
        Insertion,
        Removal,
        ColorChange,
    };

    void Clear();

    // A change the user made; each forgets whatever had been undone.
    void RecordInsertion(int position, int length);
    // The colours the last recorded insertion took.
    void SetInsertedColors(StyleRuns colors);
    void RecordRemoval(int position, StyleRuns colors);
    int RecordColorChange(ColorChange change);

    // Scintilla undoes or redoes the action that matches these; gives the colours to
    // restore when text comes back (an undone removal, a redone insertion).
    std::optional<StyleRuns> Undo(Action action, int position, int length);
    std::optional<StyleRuns> Redo(Action action, int position, int length);

    // The colour change with this token, being undone or redone: each of its spans holds
    // the styles to put back, and takes in return the styles they replace, ready for the
    // opposite step.
    ColorChange* ColorChangeUndone(int token);
    ColorChange* ColorChangeRedone(int token);

    std::size_t Entries() const { return entries_.size(); }

private:
    struct Entry
    {
        Action action;
        int position;
        int length;
        StyleRuns colors;
        ColorChange colorChange;
    };

    void push(Entry entry);
    bool matches(const Entry& entry, Action action, int position, int length) const;
    Entry* step(bool undo, Action action, int position, int length);
    void lostStep();

    std::vector<Entry> entries_;
    // Entries before this are done; those from it on were undone and can be redone.
    std::size_t done_ = 0;
};
