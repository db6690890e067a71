#pragma once

#include "richedit/ColoredText.h"
#include "richedit/HtmlStyles.h"

#include <optional>
#include <string_view>

// The text of pasted HTML as a browser shows it, built piece by piece as the HTML is
// read: white space collapsed where the element collapses it, each block on lines of
// its own, the cells of a table row on one line separated by tabs. Line breaks are
// CR LF, as in the box.
class HtmlTextFlow
{
public:
    void AddText(std::string_view utf8, std::optional<TColor> color, WhiteSpace whiteSpace);
    // A <br>: a line break wherever it stands.
    void AddLineBreak(std::optional<TColor> color);
    // The start or end of a block (a paragraph, a list item, a table row...): what
    // follows starts a new line, if anything came since the last such boundary.
    void AddBlockBoundary();
    // Between the cells of a table row.
    void AddCellSeparator();

    ColoredText Take() { return std::move(text_); }

private:
    void addCollapsed(std::string_view text, std::optional<TColor> color);
    void addKept(std::string_view text, std::optional<TColor> color, WhiteSpace whiteSpace);
    // Puts down what waits for the next visible text: a block's line break, a space.
    void startContent();
    void append(std::string_view bytes, std::optional<TColor> color);

    ColoredText text_;
    bool breakPending_ = false;
    bool contentSinceBlockBoundary_ = false;
    // A space may stand here: the line, or the cell, already has text before it.
    bool spaceAllowed_ = false;
    // The colour of collapsed white space waiting to become one space before more text.
    std::optional<std::optional<TColor>> pendingSpace_;
    // A CR that ended the last piece of kept text: an LF right after it is the same break.
    bool lastKeptWasCr_ = false;
};
