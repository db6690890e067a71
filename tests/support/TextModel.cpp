/*
 * Computes, with plain string and vector operations, what a text holds after edits, selections,
 * colouring, copying and pasting, so that tests can compare it with the real box. Typing, cutting
 * and pasting meet in the private replaceSelection, which changes text_ and colors_ together;
 * selection changes end in select, which clamps them. Rows of wrapped lines depend on fonts and
 * widths, so the caller supplies a LineLayout, and the starts gathered with it are passed on to
 * laidOutLine and selectLine. Those starts are byte offsets, so an edit makes them stale.
 */
#include "TextModel.h"

#include <algorithm>

TextModel::TextModel(std::string text)
    : text_(withCrLfLineBreaks(text))
    , colors_(text_.size(), clWindowText)
{
}

std::string TextModel::withCrLfLineBreaks(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            result += "\r\n";
            // The LF of a CR LF is skipped, so an existing pair stays one break: "a\rb\r\nc"
            // becomes "a\r\nb\r\nc".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

TColor TextModel::selectionColor() const
{
    if (selLength() > 0)
        return colors_[selStart()];
    // Same order of choice as in replaceSelection: the colour set here, then the byte before, then
    // the byte after.
    if (typingColor_ && typingColorPosition_ == caret_)
        return *typingColor_;
    if (caret_ > 0)
        return colors_[caret_ - 1];
    return colors_.empty() ? clWindowText : colors_.front();
}

bool TextModel::isCaretStop(int position) const
{
    // Both ends are stops and return here, so the reads of position - 1 and position below stay
    // inside the text.
    if (position <= 0 || position >= length())
        return position == 0 || position == length();
    const auto byte = static_cast<unsigned char>(text_[position]);
    // UTF-8 continuation bytes have the form 10xxxxxx: in the three bytes of 前 only the first is a
    // stop.
    const bool continuesCharacter = (byte & 0xC0) == 0x80;
    const bool splitsLineBreak = text_[position - 1] == '\r' && text_[position] == '\n';
    return !continuesCharacter && !splitsLineBreak;
}

void TextModel::select(int anchor, int caret)
{
    anchor_ = std::clamp(anchor, 0, length());
    caret_ = std::clamp(caret, 0, length());
    if (typingColor_ && typingColorPosition_ != caret_)
        typingColor_.reset();
}

void TextModel::selectRange(int start, int length)
{
    // Clamps start first. The sum below is made in 64 bits, so a length of INT_MAX selects to the
    // end instead of overflowing.
    select(start, start);
    select(selStart(),
        static_cast<int>(std::min<long long>(static_cast<long long>(selStart()) + length, this->length())));
}

void TextModel::replaceSelection(std::string_view typed)
{
    replaceSelection(typed, nullptr);
}

void TextModel::replaceSelection(std::string_view typed, const std::vector<TColor>* colors)
{
    const std::string inserted = withCrLfLineBreaks(typed);
    const int start = selStart();
    const int end = start + selLength();
    // New text takes the colour set for it, else that of the character before it,
    // else (at the very start) that of the character after it.
    TColor color = clWindowText;
    if (typingColor_ && typingColorPosition_ == start)
        color = *typingColor_;
    else if (start > 0)
        color = colors_[start - 1];
    else if (end < length())
        color = colors_[end];
    // The colour is chosen before this line because its offsets refer to the old text.
    text_.replace(start, end - start, inserted);
    colors_.erase(colors_.begin() + start, colors_.begin() + end);
    if (colors)
        colors_.insert(colors_.begin() + start, colors->begin(), colors->end());
    else
        colors_.insert(colors_.begin() + start, inserted.size(), color);
    // After a pure deletion the decision falls to select, which keeps the colour if the caret
    // still stands where it was set.
    if (!inserted.empty())
        typingColor_.reset();
    const int caret = start + static_cast<int>(inserted.size());
    select(caret, caret);
}

void TextModel::setSelectionColor(TColor color)
{
    // With nothing selected no byte changes; the colour waits for text typed at this caret.
    if (selLength() == 0) {
        typingColor_ = color;
        typingColorPosition_ = caret_;
        return;
    }
    std::fill_n(colors_.begin() + selStart(), selLength(), color);
}

void TextModel::copy()
{
    if (selLength() == 0)
        return;
    clipboard_.text = text_.substr(selStart(), selLength());
    // The box's clipboard carries a NUL as a space, so that programs that end text at a
    // NUL still read all of it.
    std::replace(clipboard_.text.begin(), clipboard_.text.end(), '\0', ' ');
    clipboard_.colors.assign(colors_.begin() + selStart(), colors_.begin() + selStart() + selLength());
}

void TextModel::cut()
{
    copy();
    replaceSelection("");
}

void TextModel::paste()
{
    // An empty colour vector marks plain text, which then gets a single colour chosen from its
    // surroundings.
    replaceSelection(clipboard_.text, clipboard_.colors.empty() ? nullptr : &clipboard_.colors);
}

void TextModel::restore(const ColoredText& content)
{
    text_ = content.text;
    colors_ = content.colors;
    // Selects again to clamp, as the restored text may be shorter than the one the offsets came
    // from.
    select(anchor_, caret_);
}

std::vector<TextModel::DocumentLine> TextModel::documentLines() const
{
    std::vector<DocumentLine> lines;
    int start = 0;
    for (std::size_t at = text_.find("\r\n"); at != std::string::npos; at = text_.find("\r\n", at + 2)) {
        lines.push_back({ static_cast<int>(lines.size()), start, static_cast<int>(at) });
        start = static_cast<int>(at) + 2;
    }
    lines.push_back({ static_cast<int>(lines.size()), start, length() });
    return lines;
}

std::vector<int> TextModel::rowStarts(const DocumentLine& line, const LineLayout& layout) const
{
    std::vector<int> starts { line.start };
    // A line on one row needs no query per position.
    if (layout.rows(line.number) == 1)
        return starts;
    int row = layout.rowTop(line.start);
    for (int position = line.start + 1; position <= line.end; ++position) {
        if (!isCaretStop(position))
            continue;
        const int top = layout.rowTop(position);
        if (top != row)
            starts.push_back(position);
        row = top;
    }
    return starts;
}

std::vector<int> TextModel::laidOutLineStarts(const LineLayout& layout) const
{
    std::vector<int> starts;
    for (const DocumentLine& line : documentLines()) {
        const std::vector<int> rows = rowStarts(line, layout);
        starts.insert(starts.end(), rows.begin(), rows.end());
    }
    return starts;
}

void TextModel::colourKeywords()
{
    const std::pair<std::string_view, TColor> passes[]
        = { { "one", clRed }, { "two", clBlue }, { "three", clGreen } };
    // Matches inside longer words count too, and later passes paint over earlier ones: in "twone"
    // the shared o ends blue.
    for (const auto& [keyword, color] : passes) {
        for (std::size_t i = 0; i + keyword.size() <= text_.size(); ++i) {
            if (text_.compare(i, keyword.size(), keyword) == 0) {
                selectRange(static_cast<int>(i), static_cast<int>(keyword.size()));
                setSelectionColor(color);
            }
        }
    }
    select(0, 0);
}

std::pair<int, int> TextModel::laidOutLine(int index, const std::vector<int>& lineStarts) const
{
    if (index < 0)
        return { 0, 0 };
    if (static_cast<std::size_t>(index) >= lineStarts.size())
        return { length(), 0 };
    const int start = lineStarts[index];
    // A wrapped part ends where the next laid-out line begins, a whole line at its break.
    std::size_t end
        = static_cast<std::size_t>(index) + 1 < lineStarts.size() ? lineStarts[index + 1] : text_.size();
    end = std::min(end, text_.find_first_of("\r\n", start));
    return { start, static_cast<int>(end) - start };
}

void TextModel::selectLine(int lineNumber, const std::vector<int>& lineStarts)
{
    const auto [start, lineLength] = laidOutLine(lineNumber, lineStarts);
    selectRange(start, lineLength);
    // On an empty line this sets the colour for typed text and colours nothing.
    setSelectionColor(clFuchsia);
}
