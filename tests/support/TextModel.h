#pragma once

#include "core/Colors.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the rich text box must hold after each thing a user or a command does to it,
// computed plainly: its bytes, one colour per byte, the selection (anchor and caret),
// the colour set for text typed next at the caret, and what the clipboard holds.
class TextModel
{
public:
    // Text with a colour for every byte, or with none: plain text from another program.
    struct ColoredText
    {
        std::string text;
        std::vector<TColor> colors;
        bool operator==(const ColoredText&) const = default;
    };
    // How the box lays out one document line: how many rows it takes, and the top of the
    // row a position of it is drawn on.
    struct LineLayout
    {
        std::function<int(int documentLine)> rows;
        std::function<int(int position)> rowTop;
    };

    explicit TextModel(std::string text);

    const std::string& text() const { return text_; }
    const std::vector<TColor>& colors() const { return colors_; }
    ColoredText content() const { return { text_, colors_ }; }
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

    // Copying an empty selection leaves the clipboard as it was; cutting copies, then
    // deletes the selection. Pasting text copied from the box gives it back its colours
    // (and a space for each NUL); plain text takes the colour typed text would take.
    const ColoredText& clipboard() const { return clipboard_; }
    void setClipboard(ColoredText content) { clipboard_ = std::move(content); }
    void copy();
    void cut();
    void paste();

    // Undo and redo bring back an earlier text with its colours; where the caret then
    // stands is up to the caller.
    void restore(const ColoredText& content);

    // The lines between CR LFs: their number, where each starts and where its line break
    // (or the text) begins.
    struct DocumentLine
    {
        int number;
        int start;
        int end;
    };
    std::vector<DocumentLine> documentLines() const;
    // Where the laid-out lines of a document line start: the line's start, and in a line
    // the box lays out on several rows, every position drawn lower than the one before it.
    std::vector<int> rowStarts(const DocumentLine& line, const LineLayout& layout) const;
    std::vector<int> laidOutLineStarts(const LineLayout& layout) const;

    // Where laid-out line index starts and how long it is without its line break, for
    // lines that start at lineStarts; past the last line, an empty line at the end.
    std::pair<int, int> laidOutLine(int index, const std::vector<int>& lineStarts) const;

    // The two commands. lineStarts are where the laid-out lines begin.
    void colourKeywords();
    void selectLine(int lineNumber, const std::vector<int>& lineStarts);

    static std::string withCrLfLineBreaks(std::string_view text);

private:
    void replaceSelection(std::string_view typed, const std::vector<TColor>* colors);

    std::string text_;
    std::vector<TColor> colors_;
    int anchor_ = 0;
    int caret_ = 0;
    std::optional<TColor> typingColor_;
    int typingColorPosition_ = 0;
    ColoredText clipboard_;
};
