#pragma once

#include "Colors.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the rich text box must hold after each thing a user or a command does to it,
// computed plainly: its bytes, one colour per byte, the selection (anchor and caret)
// and the colour set for text typed next at the caret.
class TextModel
{
public:
    explicit TextModel(std::string text);

    const std::string& text() const { return text_; }
    const std::vector<TColor>& colors() const { return colors_; }
    int length() const { return static_cast<int>(text_.size()); }
    int selStart() const { return std::min(anchor_, caret_); }
    int selLength() const { return std::abs(caret_ - anchor_); }
    int caret() const { return caret_; }
    // The colour of the selection's first character, or on an empty selection the
    // colour that typed text would take.
    TColor selectionColor() const;

    // Whether a user can put the caret at position: not inside a multi-byte
    // character nor between the CR and the LF of a line break.
    bool isCaretStop(int position) const;

    // Selection changes, clamped to the text. Moving the caret forgets the colour
    // set for typed text.
    void select(int anchor, int caret);
    void selectRange(int start, int length);
    // Typing, pasting or SetSelText over the selection: lone CRs and LFs become CR LF.
    void replaceSelection(std::string_view typed);
    void setSelectionColor(TColor color);

    // The two commands. lineStarts are the positions where the box's laid-out lines
    // begin, the one thing the model cannot work out without the box's fonts.
    void colourKeywords();
    void selectLine(int lineNumber, const std::vector<int>& lineStarts);

    static std::string withCrLfLineBreaks(std::string_view text);

private:
    std::string text_;
    std::vector<TColor> colors_;
    int anchor_ = 0;
    int caret_ = 0;
    std::optional<TColor> typingColor_;
    int typingColorPosition_ = 0;
};
