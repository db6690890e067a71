#pragma once

#include "richedit/PendingStyles.h"
#include "richedit/StyleRuns.h"

#include <optional>
#include <utility>
#include <vector>

class BoxStyles;
class QsciScintillaBase;

struct TextSelection
{
    int anchor = 0;
    int caret = 0;

    int Start() const { return anchor < caret ? anchor : caret; }
    int End() const { return anchor < caret ? caret : anchor; }
    bool Empty() const { return anchor == caret; }
};

// The styles a stretch of text had before a colour change.
struct ColoredSpan
{
    int start = 0;
    StyleRuns before;
};

// A colour change as written: the stretch of text it coloured, and what the characters
// whose style it changed held before, first to last. Characters that kept their style
// need no record: undoing the change leaves them as they are.
struct ColorChange
{
    int start = 0;
    int end = 0;
    std::vector<ColoredSpan> spans;
};

// Selection and colour changes gathered while the box is being updated, and handed to
// Scintilla at once: a command that colours every keyword of a long text selects and
// colours each, and only the last selection and the sum of the colours matter.
class StyleBatch
{
public:
    StyleBatch(QsciScintillaBase* box, const BoxStyles& styles);

    void Begin() { ++depth_; }
    // True when the outermost update ended, and the gathered changes are due.
    bool End() { return depth_ > 0 && --depth_ == 0; }
    bool Gathering() const { return depth_ > 0; }

    void SetSelection(TextSelection selection, bool scrollCaret)
    {
        selection_ = selection;
        scroll_ = scroll_ || scrollCaret;
    }
    const std::optional<TextSelection>& PendingSelection() const { return selection_; }
    void ScrollCaret() { scroll_ = true; }
    bool ScrollPending() const { return scroll_; }
    // Hands the gathered selection and scrolling to the box.
    void WriteSelection();

    // Colours the length characters from start, which lie within the text, over
    // whatever was gathered before ("twone").
    void Color(int start, int length, int style)
    {
        if (length <= 0)
            return;
        const bool first = pending_.Empty();
        pending_.Fill(start, length, static_cast<unsigned char>(style), styles_);
        coloredStart_ = first || start < coloredStart_ ? start : coloredStart_;
        coloredEnd_ = first || start + length > coloredEnd_ ? start + length : coloredEnd_;
    }
    bool HasColors() const { return !pending_.Empty(); }
    // What the box will show once the gathered colours are written: the style gathered
    // for position, if any, and every gathered style laid over styles of [0, length).
    std::optional<int> PendingStyleAt(int position) const;
    void OverlayPending(unsigned char* styles, int length) const;
    // Writes the gathered colours and gives back the change.
    ColorChange WriteColors(BoxStyles& styles);

    // The text was replaced: nothing gathered still applies.
    void Discard();

private:
    void findChanges(const BoxStyles& styles, const std::vector<std::pair<int, int>>& kept);
    void clearColors();
    void scrollSelectionsEndIntoView();

    QsciScintillaBase* box_;
    const BoxStyles& styles_;
    int depth_ = 0;
    std::optional<TextSelection> selection_;
    bool scroll_ = false;
    // Kept between commands: memory the size of a long text costs page faults when new.
    PendingStyles pending_;
    int coloredStart_ = 0;
    int coloredEnd_ = 0;
    // The stretches whose style changes, first to last.
    std::vector<std::pair<int, int>> changed_;
};
