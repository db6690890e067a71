#pragma once

#include <optional>
#include <vector>

class TRichEdit;

// Converts between a rich text box's byte positions (UTF-8) and the offsets that
// accessibility clients count: UTF-16 code units, a character outside the Basic
// Multilingual Plane counting two and CR LF two.
//
// Each conversion costs O(log n) in the text's lines plus a walk within one line that
// is bounded: Scintilla keeps the UTF-16 start of every line once asked to, and long
// lines get checkpoints. The line index costs Scintilla a little on every edit, so it
// is only asked for when the first object of this class is made for the box.
class TRichEditOffsets
{
public:
    explicit TRichEditOffsets(TRichEdit* box);
    TRichEditOffsets(const TRichEditOffsets&) = delete;
    TRichEditOffsets& operator=(const TRichEditOffsets&) = delete;

    // UTF-16 code units in the whole text.
    int Count() const;
    // The offset of position, clamped to the text; inside a character, the offset of
    // the character.
    int OffsetOf(int position) const;
    // The position of offset, clamped to the text; inside a character (between the two
    // halves of a surrogate pair), the position of the character.
    int PositionOf(int offset) const;
    // The position after the character at position (the end stays the end).
    int PositionAfter(int position) const;

    // The box's text changed; checkpoints of a changed line are dropped.
    void TextInserted(int position, int length);
    void TextRemoved(int position, int length);

private:
    struct Checkpoint
    {
        int bytes;
        int units;
    };
    // Checkpoints of one long line, counted from its start.
    struct LongLine
    {
        int start;
        int length;
        int units;
        std::vector<Checkpoint> checkpoints;
    };
    struct LineSpan
    {
        int start;
        int end;
        int firstOffset;
        int units;
    };
    struct Walk
    {
        int position;
        int units;
    };

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    LineSpan lineSpan(int line) const;
    Walk walk(int from, int toPosition, int unitLimit, int lineEnd) const;
    Checkpoint checkpointBeforePosition(const LineSpan& line, int position) const;
    Checkpoint checkpointBeforeUnits(const LineSpan& line, int units) const;
    LongLine& longLine(const LineSpan& line) const;
    bool extendCheckpoints(LongLine& line) const;

    TRichEdit* box_;
    mutable std::optional<LongLine> longLine_;
};
