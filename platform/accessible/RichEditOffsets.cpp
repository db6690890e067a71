/*
 * Converts between byte positions and UTF-16 offsets in two steps: Scintilla's line index gives
 * the line and its first offset, then walk() counts characters within the line. On a line longer
 * than CheckpointSpacing the walk starts at the nearest checkpoint before the target; checkpoints
 * are added on demand and kept for one line at a time. Edits must be reported through
 * TextInserted() and TextRemoved(), because a change that leaves a line's start, length and units
 * as they were would otherwise go unnoticed.
 */
#include "accessible/RichEditOffsets.h"

#include "richedit/RichEdit.h"

#include <algorithm>
#include <climits>

namespace {

// No conversion walks more bytes than this within a line; longer lines keep a
// checkpoint about every this many bytes.
constexpr int CheckpointSpacing = 4096;

struct CharacterSize
{
    int bytes;
    int units;
};

// Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
bool isTrailByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The character starting at text[0], measured as Scintilla's line index measures it
// (QScintilla 2.13, UTF8Classify): a malformed sequence is one byte of one unit, so
// that counts within a line agree with the index's count of the line.
CharacterSize characterAt(const unsigned char* text, std::ptrdiff_t available)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return { 1, 1 };
    // Below 0xC2 stand trail bytes and leads that could only start an overlong form; from 0xF5 up
    // a lead would pass U+10FFFF. Both count as single bytes.
    const int length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (length == 1 || length > available || !isTrailByte(text[1]))
        return { 1, 1 };
    switch (length) {
    case 2:
        return { 2, 1 };
    case 3:
        if (!isTrailByte(text[2]))
            return { 1, 1 };
        // E0 followed by 80-9F is overlong, and ED followed by A0-BF encodes a surrogate half.
        if ((lead == 0xE0 && (text[1] & 0xE0) == 0x80) || (lead == 0xED && (text[1] & 0xE0) == 0xA0))
            return { 1, 1 };
        return { 3, 1 };
    default:
        if (!isTrailByte(text[2]) || !isTrailByte(text[3]))
            return { 1, 1 };
        // F4 followed by 90 or more passes U+10FFFF, and F0 followed by 80-8F is overlong.
        if ((lead == 0xF4 && text[1] > 0x8F) || (lead == 0xF0 && (text[1] & 0xF0) == 0x80))
            return { 1, 1 };
        // A surrogate pair in UTF-16: U+1F600 is F0 9F 98 80, four bytes and two units.
        return { 4, 2 };
    }
}

} // namespace

TRichEditOffsets::TRichEditOffsets(TRichEdit* box)
    : box_(box)
{
    // Kept for the rest of the box's life: Qt drops a widget's accessible object, and
    // this with it, only once the widget's destructors have run and the box's engine
    // is gone (QWidget reports itself destroyed after its subclasses, Qt 6.4).
    send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

long TRichEditOffsets::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return box_->SendScintilla(message, wParam, lParam);
}

int TRichEditOffsets::Count() const
{
    // Lines count from 0, so the line count names the line after the last, whose start is the
    // total.
    return send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, send(QsciScintillaBase::SCI_GETLINECOUNT),
        QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

TRichEditOffsets::LineSpan TRichEditOffsets::lineSpan(int line) const
{
    const long utf16 = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16;
    const int firstOffset = send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, utf16);
    return { int(send(QsciScintillaBase::SCI_POSITIONFROMLINE, line)),
        int(send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1)), firstOffset,
        int(send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line + 1, utf16)) - firstOffset };
}

int TRichEditOffsets::OffsetOf(int position) const
{
    position = std::clamp<int>(position, 0, send(QsciScintillaBase::SCI_GETLENGTH));
    const LineSpan line = lineSpan(send(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const Checkpoint checkpoint = checkpointBeforePosition(line, position);
    const Walk rest = walk(line.start + checkpoint.bytes, position, INT_MAX, line.end);
    return line.firstOffset + std::min(line.units, checkpoint.units + rest.units);
}

int TRichEditOffsets::PositionOf(int offset) const
{
    offset = std::clamp(offset, 0, Count());
    const LineSpan line = lineSpan(send(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, offset,
        QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16));
    const int units = std::clamp(offset - line.firstOffset, 0, line.units);
    const Checkpoint checkpoint = checkpointBeforeUnits(line, units);
    const int from = line.start + checkpoint.bytes;
    // The next checkpoint lies within CheckpointSpacing bytes; no need to read further.
    const int readTo = std::min(line.end, from + 2 * CheckpointSpacing);
    return walk(from, readTo, units - checkpoint.units, line.end).position;
}

int TRichEditOffsets::PositionAfter(int position) const
{
    const int length = send(QsciScintillaBase::SCI_GETLENGTH);
    if (position >= length)
        return length;
    position = std::max(position, 0);
    const int available = std::min(length - position, 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(
        send(QsciScintillaBase::SCI_GETRANGEPOINTER, position, available));
    return position + characterAt(bytes, available).bytes;
}

// Counts whole characters, stopping before one that would cross toPosition or unitLimit, so the
// result lies on a character boundary. In a line of "a", "é" and U+1F600 (1, 2 and 4 bytes),
// stopping at byte 5 gives position 3 and 2 units, and so does a limit of 3 units.
TRichEditOffsets::Walk TRichEditOffsets::walk(int from, int toPosition, int unitLimit, int lineEnd) const
{
    if (from >= toPosition || unitLimit <= 0)
        return { from, 0 };
    // A character may run past toPosition; read up to where it would end.
    const int readEnd = std::min(lineEnd, toPosition + 3);
    const auto* bytes = reinterpret_cast<const unsigned char*>(
        send(QsciScintillaBase::SCI_GETRANGEPOINTER, from, readEnd - from));
    if (!bytes)
        return { from, 0 };
    int position = from;
    int units = 0;
    while (position < toPosition) {
        const CharacterSize character = characterAt(bytes + (position - from), readEnd - position);
        if (position + character.bytes > toPosition || units + character.units > unitLimit)
            break;
        position += character.bytes;
        units += character.units;
    }
    return { position, units };
}

TRichEditOffsets::Checkpoint TRichEditOffsets::checkpointBeforePosition(
    const LineSpan& line, int position) const
{
    if (line.end - line.start <= CheckpointSpacing)
        return { 0, 0 };
    LongLine& longLine = this->longLine(line);
    const int bytes = position - line.start;
    // With 20000 ASCII bytes and a target at byte 10000, this adds checkpoints at 4096 and 8192,
    // and the walk then starts at 8192.
    while (longLine.checkpoints.back().bytes + CheckpointSpacing <= bytes && extendCheckpoints(longLine)) { }
    const auto after = std::upper_bound(longLine.checkpoints.begin(), longLine.checkpoints.end(), bytes,
        [](int b, const Checkpoint& checkpoint) { return b < checkpoint.bytes; });
    return *std::prev(after);
}

TRichEditOffsets::Checkpoint TRichEditOffsets::checkpointBeforeUnits(const LineSpan& line, int units) const
{
    if (line.end - line.start <= CheckpointSpacing)
        return { 0, 0 };
    LongLine& longLine = this->longLine(line);
    // Units per byte vary, 4096 bytes holding 4096 ASCII units but about 1365 of three-byte
    // characters, so this goes on until a checkpoint lies past the target or no more can be added.
    while (longLine.checkpoints.back().units <= units && extendCheckpoints(longLine)) { }
    const auto after = std::upper_bound(longLine.checkpoints.begin(), longLine.checkpoints.end(), units,
        [](int u, const Checkpoint& checkpoint) { return u < checkpoint.units; });
    return *std::prev(after);
}

// One long line is remembered at a time; asking about another drops the checkpoints of the first.
TRichEditOffsets::LongLine& TRichEditOffsets::longLine(const LineSpan& line) const
{
    // Edits are reported, but a line whose place or size moved is rebuilt anyway.
    if (!longLine_ || longLine_->start != line.start || longLine_->length != line.end - line.start
        || longLine_->units != line.units)
        longLine_ = LongLine { line.start, line.end - line.start, line.units, { { 0, 0 } } };
    return *longLine_;
}

bool TRichEditOffsets::extendCheckpoints(LongLine& line) const
{
    const Checkpoint last = line.checkpoints.back();
    if (last.bytes + CheckpointSpacing >= line.length)
        return false;
    const int from = line.start + last.bytes;
    const Walk step = walk(from, from + CheckpointSpacing, INT_MAX, line.start + line.length);
    // No progress, as when walk() got no bytes; returning true here would keep the callers' loops
    // running for ever.
    if (step.units == 0)
        return false;
    // The step may end up to three bytes short of the spacing rather than split a character.
    line.checkpoints.push_back({ step.position - line.start, last.units + step.units });
    return true;
}

void TRichEditOffsets::TextInserted(int position, int length)
{
    if (!longLine_)
        return;
    // Checkpoints count from the line's start, so text put in before it only shifts that start: 5
    // bytes inserted at 40 move a line from 100 to 105. An insertion exactly at either end may
    // become part of the line, so it drops them.
    if (position < longLine_->start)
        longLine_->start += length;
    else if (position <= longLine_->start + longLine_->length)
        longLine_.reset();
}

void TRichEditOffsets::TextRemoved(int position, int length)
{
    if (!longLine_)
        return;
    // A removal ending at the start may take the break above and join two lines; longLine() then
    // finds a different start and rebuilds.
    if (position + length <= longLine_->start)
        longLine_->start -= length;
    else if (position <= longLine_->start + longLine_->length)
        longLine_.reset();
}
