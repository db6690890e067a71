/*
 * Answers an assistive technology's questions about the box and carries out its edits. Callers
 * count in UTF-16 offsets while the box counts in UTF-8 bytes, so most methods check or clamp an
 * offset, turn it into a byte position, ask the box or the geometry helper, and turn the result
 * back. The queries for text before, at and after an offset share itemAt, which picks the unit's
 * bounds. Edits first select their range and then replace the selection, so they move the user's
 * caret.
 */
#include "accessible/RichEditAccessible.h"

#include "accessible/RichEditGeometry.h"
#include "accessible/RichEditOffsets.h"
#include "core/Colors.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "richedit/RichEdit.h"

#include <QFont>
#include <QFontInfo>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// Characters, words and sentences are looked for within this many bytes either side
// of the offset asked about, so that a line of megabytes costs no more than a short one.
constexpr int BoundaryWindow = 4096;
// Colour runs also end at every multiple of this many bytes (moved to the next
// character), for the same reason; neighbouring runs of one colour still tile the text.
constexpr int ColorRunWindow = 4096;

// The mask also copes with a byte that arrives sign-extended: 0xA9 read as -87 still gives 0x80.
bool isTrailByte(long byte)
{
    return (byte & 0xC0) == 0x80;
}

QString rgb(const QColor& color)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

// Escaped as Qt's own text edits escape a family in their attributes.
QString attributeValue(QString family)
{
    // The backslash must come first, or the backslashes added for the other characters would be
    // doubled.
    for (const QChar special : { QChar('\\'), QChar(':'), QChar(','), QChar('='), QChar(';'), QChar('"') })
        family.replace(special, QString('\\') + special);
    return QChar('"') + family + QChar('"');
}

// Only characters and sentences get here, since itemAt handles the other boundary types itself.
QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType type)
{
    return type == QAccessible::CharBoundary ? QTextBoundaryFinder::Grapheme : QTextBoundaryFinder::Sentence;
}

// at counts UTF-16 units, so a letter stored as a surrogate pair is joined before it is tested.
// The end of the text counts as no letter, which lets the searches in wordAt run on to their
// limits.
bool startsWithLetterOrDigit(const QString& text, qsizetype at)
{
    if (at >= text.size())
        return false;
    char32_t character = text.at(at).unicode();
    if (QChar::isHighSurrogate(character) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        character = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    return QChar::isLetterOrNumber(character);
}

} // namespace

// reports_ receives this object while it is still being constructed; geometry_ is ready by then
// because it is declared first.
TRichEditAccessible::TRichEditAccessible(TRichEdit* box)
    : QAccessibleWidget(box, QAccessible::EditableText)
    , geometry_(box)
    , reports_(box, *this)
{
}

TRichEditAccessible::~TRichEditAccessible() = default;

// The cast holds because the constructor accepts nothing but a TRichEdit.
TRichEdit* TRichEditAccessible::box() const
{
    auto* box = static_cast<TRichEdit*>(widget());
    // Readers read the text itself, never what is being composed.
    box->PutCompositionAside();
    return box;
}

TRichEditOffsets& TRichEditAccessible::offsets() const
{
    return reports_.Offsets();
}

long TRichEditAccessible::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return box()->SendScintilla(message, wParam, lParam);
}

QAccessible::State TRichEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

// The box's viewport and its hidden scroll bars are the box itself to a reader.
int TRichEditAccessible::childCount() const
{
    return 0;
}

QAccessibleInterface* TRichEditAccessible::child(int) const
{
    return nullptr;
}

int TRichEditAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QAccessibleInterface* TRichEditAccessible::childAt(int, int) const
{
    return nullptr;
}

void* TRichEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interfaces are separate base classes at their own addresses, so the pointer must be
    // cast to the exact base before it becomes a void pointer.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TRichEditAccessible::characterCount() const
{
    return offsets().Count();
}

// The count itself is valid, as a caret can stand there: in a text of 5 units, both 5 and -1 give
// 5, while 6 and -2 give nothing.
std::optional<int> TRichEditAccessible::validOffset(int offset) const
{
    const int count = characterCount();
    // Qt's text interfaces take -1 for the end of the text.
    if (offset == -1)
        return count;
    if (offset < 0 || offset > count)
        return std::nullopt;
    return offset;
}

TRichEditAccessible::Range TRichEditAccessible::offsetsOf(Range positions) const
{
    return { offsets().OffsetOf(positions.start), offsets().OffsetOf(positions.end) };
}

QString TRichEditAccessible::text(int startOffset, int endOffset) const
{
    const int count = characterCount();
    if (endOffset == -1)
        endOffset = count;
    // Offsets out of range are clamped rather than refused, so a caller asking for too much gets
    // what there is.
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = std::clamp(endOffset, 0, count);
    if (startOffset >= endOffset)
        return {};
    // Offsets may split a surrogate pair; the text is cut there all the same.
    const int first = offsets().PositionOf(startOffset);
    int last = offsets().PositionOf(endOffset);
    // If last stands before a pair that endOffset splits, the whole character is fetched and mid
    // cuts it. With one letter and then a pair, text(0, 2) fetches three units and returns two.
    if (offsets().OffsetOf(last) < endOffset)
        last = offsets().PositionAfter(last);
    return box()
        ->TextRange(first, last)
        .mid(startOffset - offsets().OffsetOf(first), endOffset - startOffset);
}

QString TRichEditAccessible::reply(Range offsets, int* startOffset, int* endOffset) const
{
    *startOffset = offsets.start;
    *endOffset = offsets.end;
    return text(offsets.start, offsets.end);
}

// An invalid offset gives an empty string and -1 for both ends, which tells it apart from a valid
// but empty item.
QString TRichEditAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    const std::optional<int> valid = validOffset(offset);
    if (!valid) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return reply(itemAt(*valid, boundaryType), startOffset, endOffset);
}

// Finds the item holding the offset, then asks for the item at the unit just before its start. In
// the first item there is none, and the answer is an empty range at 0. Without boundaries the
// whole text is returned.
QString TRichEditAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    const std::optional<int> valid = validOffset(offset);
    if (!valid) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const Range item = itemAt(*valid, boundaryType);
    if (boundaryType == QAccessible::NoBoundary)
        return reply(item, startOffset, endOffset);
    if (item.start <= 0)
        return reply({ 0, 0 }, startOffset, endOffset);
    return reply(itemAt(item.start - 1, boundaryType), startOffset, endOffset);
}

// The next item is the one at the end of the current one: in "one two", the word at offset 1 spans
// 0 to 4, so the word after it is found at 4.
QString TRichEditAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    const std::optional<int> valid = validOffset(offset);
    if (!valid) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const Range item = itemAt(*valid, boundaryType);
    const int count = characterCount();
    if (boundaryType == QAccessible::NoBoundary)
        return reply(item, startOffset, endOffset);
    if (item.end >= count)
        return reply({ count, count }, startOffset, endOffset);
    return reply(itemAt(item.end, boundaryType), startOffset, endOffset);
}

// Returns offsets, though the geometry helper works in byte positions. A line here is a laid-out
// one, while a paragraph is a line of the document.
TRichEditAccessible::Range TRichEditAccessible::itemAt(
    int offset, QAccessible::TextBoundaryType boundaryType) const
{
    switch (boundaryType) {
    case QAccessible::NoBoundary:
        return { 0, characterCount() };
    case QAccessible::LineBoundary:
        return offsetsOf(geometry_.LaidOutLineAt(offsets().PositionOf(offset)));
    case QAccessible::ParagraphBoundary:
        return offsetsOf(geometry_.DocumentLineAt(offsets().PositionOf(offset)));
    case QAccessible::WordBoundary:
        return wordAt(offset);
    default:
        return textUnitAt(offset, boundaryType);
    }
}

// Words as screen readers take them (ATK's word-start boundaries, which Orca asks for):
// from the start of a word to the start of the next, with the spaces, punctuation and
// line breaks between them, so that nothing between two words reads as a word of its own
// and the reader, asking at the caret, never finds an empty word. A word starts where
// Unicode's word segmentation starts a segment with a letter or a digit, which makes
// every Chinese character a word. Text before the first word reads as one.
TRichEditAccessible::Range TRichEditAccessible::wordAt(int offset) const
{
    const int position = offsets().PositionOf(offset);
    const int length = box()->TextLength();
    int windowStart = std::max(0, position - BoundaryWindow);
    // The window's edge may fall inside a character. Starting on a trail byte would decode to a
    // stray character and shift every offset counted from the window's start.
    while (windowStart < position && isTrailByte(send(Sci::SCI_GETCHARAT, windowStart)))
        ++windowStart;
    int windowEnd = std::min(length, position + BoundaryWindow);
    // The end moves forward too, so the last character is taken in whole.
    while (windowEnd < length && isTrailByte(send(Sci::SCI_GETCHARAT, windowEnd)))
        ++windowEnd;
    const QString window = box()->TextRange(windowStart, windowEnd);
    const int windowOffset = offsets().OffsetOf(windowStart);
    const qsizetype local = std::clamp<qsizetype>(offset - windowOffset, 0, window.size());

    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, window);
    finder.setPosition(local);
    // An offset that is already on a boundary may itself be the start of a word, so the search
    // back begins there and not one segment earlier.
    qsizetype start = finder.isAtBoundary() ? local : finder.toPreviousBoundary();
    while (start > 0 && !startsWithLetterOrDigit(window, start))
        start = finder.toPreviousBoundary();
    // The search back has moved the finder, so it returns to the offset before looking ahead.
    finder.setPosition(local);
    qsizetype end = finder.toNextBoundary();
    while (end > 0 && !startsWithLetterOrDigit(window, end))
        end = finder.toNextBoundary();
    // The finder gives -1 once it runs out of boundaries; the last word then reaches to the end of
    // the window.
    if (end < 0)
        end = window.size();
    // For offset 3, the comma in "one, two", the start goes back from 3 to 0 and the end goes from
    // 4 on to 5, so the item is "one, ". A start of -1 means no boundary was left and counts as 0.
    return { windowOffset + int(std::max<qsizetype>(start, 0)), windowOffset + int(end) };
}

// Characters and sentences as Qt's own line edits find them, within the line.
TRichEditAccessible::Range TRichEditAccessible::textUnitAt(
    int offset, QAccessible::TextBoundaryType boundaryType) const
{
    const int count = characterCount();
    // At the end of the text there is no unit to return, so the range is empty.
    if (offset >= count)
        return { count, count };
    const int position = offsets().PositionOf(offset);
    const TRichEditGeometry::Range line = geometry_.DocumentLineAt(position);
    int windowStart = std::max(line.start, position - BoundaryWindow);
    while (windowStart < position && isTrailByte(send(Sci::SCI_GETCHARAT, windowStart)))
        ++windowStart;
    int windowEnd = std::min(line.end, position + BoundaryWindow);
    while (windowEnd < line.end && isTrailByte(send(Sci::SCI_GETCHARAT, windowEnd)))
        ++windowEnd;
    const QString window = box()->TextRange(windowStart, windowEnd);
    const int windowOffset = offsets().OffsetOf(windowStart);
    const int local = offset - windowOffset;
    // The finder can only be placed on text inside the window; for any other offset the answer is
    // the single character there.
    if (local < 0 || local >= window.size())
        return { offset, offsets().OffsetOf(offsets().PositionAfter(position)) };

    // The finder also stops at boundaries that neither start nor end an item, and these must not
    // cut a unit short.
    const auto item = QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;
    QTextBoundaryFinder finder(finderType(boundaryType), window);
    finder.setPosition(local);
    // Between boundaries the reasons are empty, so this also steps back from the middle of a unit.
    // It stops at the window's start if no item boundary is found, and the clamp below covers a
    // position of -1.
    while (!(finder.boundaryReasons() & item) && finder.toPreviousBoundary() > 0) { }
    const int start = std::clamp(int(finder.position()), 0, local);
    finder.setPosition(start);
    // Stands when no item boundary follows, so a sentence longer than the window ends with the
    // window.
    int end = int(window.size());
    for (qsizetype next = finder.toNextBoundary(); next > 0 && next < window.size();
         next = finder.toNextBoundary()) {
        if (finder.boundaryReasons() & item) {
            end = int(next);
            break;
        }
    }
    // The end lies at least one unit past the offset, so the range holds it and a reader going
    // from end to end always advances.
    return { windowOffset + start, windowOffset + std::max(end, local + 1) };
}

QRect TRichEditAccessible::characterRect(int offset) const
{
    const std::optional<int> valid = validOffset(offset);
    if (!valid)
        return {};
    const QRect rect = geometry_.CharacterRect(offsets().PositionOf(*valid));
    // The geometry helper's rectangle is relative to the viewport, while accessibility clients
    // expect screen coordinates.
    return rect.translated(box()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int TRichEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = box()->viewport()->mapFromGlobal(point);
    // A point outside the viewport is refused before the geometry helper is asked, so it cannot be
    // matched to the nearest character.
    if (!box()->viewport()->rect().contains(local))
        return -1;
    const int position = geometry_.PositionAt(local);
    return position < 0 ? -1 : offsets().OffsetOf(position);
}

void TRichEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const std::optional<int> start = validOffset(startIndex);
    const std::optional<int> end = validOffset(endIndex);
    // Scintilla favours the second position when the range does not fit in the view, so the start
    // is passed there.
    if (start && end)
        send(Sci::SCI_SCROLLRANGE, offsets().PositionOf(*end), offsets().PositionOf(*start));
}

QString TRichEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const int count = characterCount();
    // As in Qt's own text edits: -2 is the caret (IAccessible2), and the end of the text,
    // where a caret often stands, reads as its last character.
    if (offset == -2)
        offset = cursorPosition();
    // Must follow the caret case, which can itself give count. In an empty text the result is -1,
    // which the next test turns away.
    if (offset == -1 || offset == count)
        offset = count - 1;
    if (offset < 0 || offset >= count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const Range run = colorRunAt(offsets().PositionOf(offset));
    // The end reported is at least offset + 1, so the range holds the offset asked about even
    // where the converted run would stop short of it.
    const Range runOffsets = offsetsOf(run);
    *startOffset = runOffsets.start;
    *endOffset = std::max(runOffsets.end, offset + 1);
    return attributesOf(run.start);
}

// Finds the stretch of equal colour around position by walking out byte by byte, no further than
// the window's edges. The edges depend on the text alone, so positions in one run of a window get
// the same answer.
TRichEditAccessible::Range TRichEditAccessible::colorRunAt(int position) const
{
    const int length = send(Sci::SCI_GETLENGTH);
    const auto windowStart = [this, length](int window) {
        int start = std::min(length, window * ColorRunWindow);
        // A UTF-8 character has at most three trail bytes, so three steps are enough to reach the
        // next character.
        for (int moved = 0; moved < 3 && start < length && isTrailByte(send(Sci::SCI_GETCHARAT, start));
             ++moved)
            ++start;
        return start;
    };
    int window = position / ColorRunWindow;
    // Positions between the plain multiple and the moved edge belong to the window before. If a
    // three-byte character starts at 4095, window 1 starts at 4098, and 4096 and 4097 fall into
    // window 0.
    if (windowStart(window) > position)
        --window;
    const int first = windowStart(window);
    const int last = windowStart(window + 1);
    const TColor color = box()->ColorAt(position);
    int start = position;
    while (start > first && box()->ColorAt(start - 1) == color)
        --start;
    int end = position + 1;
    while (end < last && box()->ColorAt(end) == color)
        ++end;
    return { start, end };
}

QString TRichEditAccessible::attributesOf(int position) const
{
    // QFontInfo describes the font actually in use, which may differ from the one named in the
    // design when that is not installed.
    const QFontInfo font(FontFromDesign(box()->FontName(), box()->FontHeight()));
    return QStringLiteral("font-family:%1;font-size:%2pt;color:%3;background-color:%4;")
        .arg(attributeValue(font.family()))
        .arg(qRound(font.pointSizeF()))
        .arg(rgb(ColorToQColor(box()->ColorAt(position))), rgb(ColorToQColor(clWindow)));
}

int TRichEditAccessible::selectionCount() const
{
    return box()->SelLength() > 0 ? 1 : 0;
}

// Both ends are 0 when there is no selection or the index is not 0, the box having a single
// selection at most.
void TRichEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || box()->SelLength() == 0)
        return;
    const int start = box()->SelStart();
    *startOffset = offsets().OffsetOf(start);
    *endOffset = offsets().OffsetOf(start + box()->SelLength());
}

// Clamps offsets, where validOffset refuses them.
void TRichEditAccessible::select(int startOffset, int endOffset)
{
    const int count = characterCount();
    const auto clamped = [count](int offset) {
        return offset == -1 ? count : std::clamp(offset, 0, count);
    };
    const int anchor = offsets().PositionOf(clamped(startOffset));
    const int caret = offsets().PositionOf(clamped(endOffset));
    // The anchor is set first because SetSelLength counts from the selection's start. The length
    // is in bytes, hence the subtraction of positions and not of offsets.
    box()->SetSelStart(anchor);
    box()->SetSelLength(caret - anchor);
}

// The box holds one selection, so adding one replaces whatever was selected.
void TRichEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TRichEditAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection onto the caret, so the caret stays put whichever way the user
    // selected.
    if (selectionIndex == 0)
        box()->SetSelStart(box()->CaretPosition());
}

void TRichEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        select(startOffset, endOffset);
}

int TRichEditAccessible::cursorPosition() const
{
    return offsets().OffsetOf(box()->CaretPosition());
}

// An invalid offset leaves the caret where it is.
void TRichEditAccessible::setCursorPosition(int position)
{
    const std::optional<int> valid = validOffset(position);
    if (!valid)
        return;
    box()->SetSelStart(offsets().PositionOf(*valid));
    // Follows the move, so that it is the caret's new place that comes into view.
    box()->Perform(EM_SCROLLCARET, 0, 0);
}

// Deletes by replacing the selected range with nothing.
void TRichEditAccessible::deleteText(int startOffset, int endOffset)
{
    select(startOffset, endOffset);
    box()->SetSelText({});
}

// Selecting an empty range drops any existing selection, so the insertion replaces nothing.
// SetSelText then converts line breaks to CR LF and picks the colour as for typed text.
void TRichEditAccessible::insertText(int offset, const QString& text)
{
    select(offset, offset);
    box()->SetSelText(text.toStdString());
}

// Selecting first makes the removal and the insertion one replacement, which leaves the caret
// after the new text.
void TRichEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    select(startOffset, endOffset);
    box()->SetSelText(text.toStdString());
}
