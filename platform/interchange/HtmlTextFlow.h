#pragma once

#include "interchange/ColoredText.h"
#include "interchange/HtmlStyles.h"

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
    // A <br>: a line break wherever it stands, but at a table cell's edges.
    void AddLineBreak(std::optional<TColor> color);
    // Chromium's <br class="Apple-interchange-newline">, which says that the copied
    // selection ended its line: one line break, in place of a block's.
    void AddLineEnd(std::optional<TColor> color);
    // The start or end of a block (a paragraph, a list item, a table row...): what
    // follows starts a new line, if anything came since the last such boundary.
    void AddBlockBoundary();
    // Between the cells of a table row.
    void AddCellSeparator();
    // A table cell's start and end: the cells of a row stay on one line, so line breaks
    // and blocks at a cell's edges add none (Word and online documents put every cell's
    // text in a paragraph).
    void AddCellStart();
    void AddCellEnd();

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
    // In a table cell that has no text yet, and whether its line had text before it.
    bool atCellStart_ = false;
    bool lineHadContentBeforeCell_ = false;
    // Where the innermost cell's text starts, and where the last text other than a line
    // break ends: line breaks between the two ends are taken back at the cell's end.
    std::size_t cellStart_ = 0;
    std::size_t contentEnd_ = 0;
};
