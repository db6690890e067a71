#pragma once

#include <optional>

class QsciScintillaBase;

// The colour that typed or pasted text takes: the colour last set on an empty
// selection, while the caret has not left the place it was set at; otherwise the
// colour of the character before the new text, or after it at the very start.
class InsertionColorRule
{
public:
    explicit InsertionColorRule(const QsciScintillaBase* box);

    // A colour set on an empty selection at position.
    void Set(int position, int style);
    std::optional<int> StyleSetAt(int position) const;
    // The caret is now at caret: a colour set elsewhere no longer applies.
    void ForgetUnlessAt(int caret)
    {
        if (caret != position_)
            style_.reset();
    }
    void Forget() { style_.reset(); }

    // The style for length bytes just inserted at position, in a text now textLength long.
    int StyleForInsertion(int position, int length, int textLength) const;

private:
    const QsciScintillaBase* box_;
    std::optional<int> style_;
    int position_ = 0;
};
