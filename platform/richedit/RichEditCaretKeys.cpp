#include "richedit/RichEditCaretKeys.h"

#include <QKeyEvent>
#include <QWidget>
#include <Qsci/qsciscintillabase.h>
#include <algorithm>
#include <ranges>

namespace {

using Sci = QsciScintillaBase;

// A shorter text is wrapped again in a slice or two: a key that waits for it waits no
// longer than for a repaint.
constexpr long LongText = 64 * 1024;

bool isTrailByte(long byte)
{
    return (byte & 0xC0) == 0x80;
}

// Scintilla's own commands for the keys that move the caret within and between the
// text's lines, without and with Shift.
struct TextLineCommand
{
    int plain;
    int extend;
};

std::optional<TextLineCommand> textLineCommand(int key, bool ctrl)
{
    switch (key) {
    case Qt::Key_Left:
        return ctrl ? TextLineCommand { Sci::SCI_WORDLEFT, Sci::SCI_WORDLEFTEXTEND }
                    : TextLineCommand { Sci::SCI_CHARLEFT, Sci::SCI_CHARLEFTEXTEND };
    case Qt::Key_Right:
        return ctrl ? TextLineCommand { Sci::SCI_WORDRIGHT, Sci::SCI_WORDRIGHTEXTEND }
                    : TextLineCommand { Sci::SCI_CHARRIGHT, Sci::SCI_CHARRIGHTEXTEND };
    case Qt::Key_Home:
        if (ctrl)
            return TextLineCommand { Sci::SCI_DOCUMENTSTART, Sci::SCI_DOCUMENTSTARTEXTEND };
        return std::nullopt;
    case Qt::Key_End:
        if (ctrl)
            return TextLineCommand { Sci::SCI_DOCUMENTEND, Sci::SCI_DOCUMENTENDEXTEND };
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

RichEditCaretKeys::RichEditCaretKeys(QsciScintillaBase* box)
    : box_(box)
{
    probe_.setInterval(0);
    connect(&probe_, &QTimer::timeout, this, &RichEditCaretKeys::probe);
}

RichEditCaretKeys::~RichEditCaretKeys() = default;

void RichEditCaretKeys::RewrapStarted()
{
    if (box_->SendScintilla(Sci::SCI_GETLENGTH) < LongText)
        return;
    // Made now, the view keeps its cost off the first key.
    if (!lineView_) {
        lineView_ = std::make_unique<QsciScintillaBase>();
        // Only the caret moves there: nothing needs to hear of changes to the text.
        lineView_->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0L);
        lineView_->SendScintilla(Sci::SCI_SETWRAPMODE, Sci::SC_WRAP_NONE);
        lineView_->SendScintilla(
            Sci::SCI_SETDOCPOINTER, 0UL, box_->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER));
    }
    rewrapWaits_ = true;
    probe_.start();
}

void RichEditCaretKeys::InsertionWrapsInTheBackground()
{
    RewrapStarted();
    // Later: the change may be completing inside a notification Scintilla is still sending.
    QMetaObject::invokeMethod(this, &RichEditCaretKeys::scrollCaretIntoWrappedView, Qt::QueuedConnection);
}

// Scintilla scrolls the caret into view after an insertion by the rows its lines had
// before they were wrapped, one each, and as it wraps them keeps the line at the top of the
// view in its place, not the caret: the lines in between grow and push the caret out of
// sight. Once they are wrapped, which showing them does, the caret's row is exact, and
// lines wrapped later above the view or below the caret no longer move it.
void RichEditCaretKeys::scrollCaretIntoWrappedView()
{
    for (int pass = 0; pass < 3; ++pass) {
        box_->viewport()->repaint();
        if (caretShown())
            return;
        box_->SendScintilla(Sci::SCI_SCROLLCARET);
    }
}

bool RichEditCaretKeys::caretShown() const
{
    const long caret = box_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long y = box_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret);
    const long height = box_->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    return y >= 0 && y + height <= box_->viewport()->height();
}

// The engine says when it has wrapped every line (engine/patches/tell-whether-lines-wait-
// to-be-wrapped.patch): the time its passes take is no sign, as the first are short.
void RichEditCaretKeys::probe()
{
    if (box_->SendScintilla(Sci::SCI_GETWRAPPENDING))
        return;
    rewrapWaits_ = false;
    probe_.stop();
    lineView_.reset();
}

bool RichEditCaretKeys::Handle(const QKeyEvent* event)
{
    if (!rewrapWaits_ || box_->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE)
        || box_->SendScintilla(Sci::SCI_GETSELECTIONS) > 1)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    const bool extend = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (const std::optional<TextLineCommand> command = textLineCommand(event->key(), ctrl))
        return moveWithinTextLines(extend ? command->extend : command->plain);
    if (ctrl)
        return false;
    switch (event->key()) {
    case Qt::Key_Home:
        return moveToLaidOutLineEnd(false, extend);
    case Qt::Key_End:
        return moveToLaidOutLineEnd(true, extend);
    case Qt::Key_Up:
        return moveByLaidOutLines(-1, extend);
    case Qt::Key_Down:
        return moveByLaidOutLines(1, extend);
    case Qt::Key_PageUp:
        return moveByPage(-1, extend);
    case Qt::Key_PageDown:
        return moveByPage(1, extend);
    default:
        return false;
    }
}

bool RichEditCaretKeys::moveWithinTextLines(int command)
{
    lineView_->SendScintilla(Sci::SCI_SETSEL, box_->SendScintilla(Sci::SCI_GETANCHOR),
        box_->SendScintilla(Sci::SCI_GETCURRENTPOS));
    lineView_->SendScintilla(command);
    select(lineView_->SendScintilla(Sci::SCI_GETANCHOR), lineView_->SendScintilla(Sci::SCI_GETCURRENTPOS));
    box_->SendScintilla(Sci::SCI_CHOOSECARETX);
    chosenX_.reset();
    return true;
}

// As Scintilla's SCI_HOMEWRAP and SCI_LINEENDWRAP, from the caret's line, which is laid out
// while shown: to the start of the caret's row, or to its end, before the space the row
// breaks after; from there on to the start or end of the text line.
bool RichEditCaretKeys::moveToLaidOutLineEnd(bool toEnd, bool extend)
{
    layOutAroundCaret();
    const long caret = box_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = box_->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    const long lineStart = box_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long lineEnd = box_->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    const long y = box_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret);
    long target;
    if (toEnd) {
        const long nextRow = firstPositionBelow(caret, lineEnd, y);
        const long rowEnd = nextRow <= lineEnd ? nextRow - 1 : lineEnd;
        target = caret >= rowEnd ? lineEnd : rowEnd;
        // A row broken inside a word may end with a character of several bytes: Scintilla
        // then leaves it forwards, for the next row's start.
        if (target < lineEnd && isTrailByte(box_->SendScintilla(Sci::SCI_GETCHARAT, target)))
            target = nextRow;
    } else {
        const long rowStart = firstPositionBelow(lineStart, caret, y - 1);
        target = caret <= rowStart ? lineStart : rowStart;
    }
    select(extend ? box_->SendScintilla(Sci::SCI_GETANCHOR) : target, target);
    box_->SendScintilla(Sci::SCI_CHOOSECARETX);
    chosenX_.reset();
    return true;
}

// The first position from `from` to `to` drawn lower than y, or to + 1 if none is. A
// position where a row wraps is drawn at the start of the next row.
long RichEditCaretKeys::firstPositionBelow(long from, long to, long y) const
{
    const auto positions = std::views::iota(from, to + 1);
    return *std::ranges::partition_point(positions, [this, y](long position) {
        return box_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position) <= y;
    });
}

bool RichEditCaretKeys::moveByLaidOutLines(int direction, bool extend)
{
    layOutAroundCaret();
    const long caret = box_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long lineHeight = box_->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    const int x = chosenX();
    const long y = box_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret);
    const long targetY = y + direction * lineHeight;
    const auto yOf = [this](long position) {
        return box_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position);
    };
    long position = box_->SendScintilla(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x), targetY);
    // A point past the end of a laid-out line gives the start of the next one: step back
    // onto the line wanted.
    if (direction < 0) {
        while (position > 0 && yOf(position) == y)
            position = box_->SendScintilla(Sci::SCI_POSITIONBEFORE, position);
    } else if (position != box_->SendScintilla(Sci::SCI_GETLENGTH)) {
        while (position > caret && yOf(position) > targetY)
            position = box_->SendScintilla(Sci::SCI_POSITIONBEFORE, position);
    }
    moveKeepingX(position, extend, x);
    return true;
}

// The view scrolls by a page less a line, and the caret keeps its place in the view.
bool RichEditCaretKeys::moveByPage(int direction, bool extend)
{
    layOutAroundCaret();
    const long caret = box_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long lineHeight = box_->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    const long linesToScroll = std::max(1L, box_->SendScintilla(Sci::SCI_LINESONSCREEN) - 1);
    const int x = chosenX();
    const long y = box_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret);
    const long firstShown = box_->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    box_->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, std::max(0L, firstShown + direction * linesToScroll));
    const long scrolled = box_->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE) - firstShown;
    // The rows the caret lands among are laid out once shown.
    box_->viewport()->repaint();
    const long position = box_->SendScintilla(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x),
        y + (direction * linesToScroll - scrolled) * lineHeight);
    moveKeepingX(position, extend, x);
    return true;
}

// Lines are laid out while shown, with a few around them: with the caret in view, the
// rows next to it are.
void RichEditCaretKeys::layOutAroundCaret()
{
    box_->SendScintilla(Sci::SCI_SCROLLCARET);
    box_->viewport()->repaint();
}

// Moves by laid-out lines keep to the x the caret had before the first of them.
int RichEditCaretKeys::chosenX()
{
    const long caret = box_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    if (chosenX_ && chosenXCaret_ == caret)
        return *chosenX_;
    return static_cast<int>(box_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, caret));
}

void RichEditCaretKeys::moveKeepingX(long caret, bool extend, int x)
{
    select(extend ? box_->SendScintilla(Sci::SCI_GETANCHOR) : caret, caret);
    chosenX_ = x;
    chosenXCaret_ = caret;
}

void RichEditCaretKeys::select(long anchor, long caret)
{
    // Scrolls the caret into view by the lines wrapped so far, without waiting for the rest.
    box_->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}
