#pragma once

#include "richedit/StyleRuns.h"

#include <optional>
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

// Selection and colour changes gathered while the box is being updated, and handed to
// Scintilla at once: a command that colours every keyword of a long text selects and
// colours each, and only the last selection and the sum of the colours matter.
class StyleBatch
{
public:
    explicit StyleBatch(QsciScintillaBase* box);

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
    // Hands the gathered selection and scrolling to the box.
    void WriteSelection();

    void Color(int start, int length, int style)
    {
        if (length > 0)
            runs_.push_back({ start, length, style });
    }
    bool HasColors() const { return !runs_.empty(); }
    // What the box will show once the gathered colours are written: the style gathered
    // for position, if any, and every gathered style laid over styles of [0, length).
    std::optional<int> PendingStyleAt(int position) const;
    void OverlayPending(unsigned char* styles, int length) const;
    // Writes the gathered colours, later ones over earlier ones; gives back what the
    // changed stretches held before, first to last.
    std::vector<ColoredSpan> WriteColors(BoxStyles& styles);

    // The text was replaced: nothing gathered still applies.
    void Discard();

private:
    struct StyleRun
    {
        int start;
        int length;
        int style;
    };
    struct Span
    {
        int start;
        int end;
        std::size_t runs;
        // Where the span's styles are put together in spanStyles_.
        std::size_t buffered;
    };

    std::vector<Span> spans() const;
    static const Span& spanHolding(const std::vector<Span>& spans, int position);

    QsciScintillaBase* box_;
    int depth_ = 0;
    std::optional<TextSelection> selection_;
    bool scroll_ = false;
    std::vector<StyleRun> runs_;
    // Kept between commands: a fresh buffer the size of a long text costs its page faults
    // on every command.
    std::vector<unsigned char> spanStyles_;
};
