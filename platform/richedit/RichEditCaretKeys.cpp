#include "richedit/RichEditCaretKeys.h"

#include <QKeyEvent>
#include <QWidget>
#include <Qsci/qsciscintillabase.h>
#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// Scintilla wraps for about 10 ms at a time; a pass of the event loop this short has
// wrapped nothing.
constexpr qint64 QuickPassNs = 1'000'000;
constexpr int QuickPassesWhenDone = 3;
// A shorter text is wrapped again in a slice or two: a key that waits for it waits no
// longer than for a repaint.
constexpr long LongText = 64 * 1024;

// Scintilla's own bindings for the keys that move the caret within and between the
// text's lines, without and with Shift, with Ctrl, and with both.
struct TextLineCommands
{
    int plain;
    int extend;
    int ctrl;
    int ctrlExtend;
};

std::optional<TextLineCommands> textLineCommands(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return TextLineCommands { Sci::SCI_CHARLEFT, Sci::SCI_CHARLEFTEXTEND, Sci::SCI_WORDLEFT,
            Sci::SCI_WORDLEFTEXTEND };
    case Qt::Key_Right:
        return TextLineCommands { Sci::SCI_CHARRIGHT, Sci::SCI_CHARRIGHTEXTEND, Sci::SCI_WORDRIGHT,
            Sci::SCI_WORDRIGHTEXTEND };
    case Qt::Key_Home:
        return TextLineCommands { Sci::SCI_VCHOME, Sci::SCI_VCHOMEEXTEND, Sci::SCI_DOCUMENTSTART,
            Sci::SCI_DOCUMENTSTARTEXTEND };
    case Qt::Key_End:
        return TextLineCommands { Sci::SCI_LINEEND, Sci::SCI_LINEENDEXTEND, Sci::SCI_DOCUMENTEND,
            Sci::SCI_DOCUMENTENDEXTEND };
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
    quickProbes_ = 0;
    sinceProbe_.start();
    probe_.start();
}

void RichEditCaretKeys::probe()
{
    const bool quick = sinceProbe_.nsecsElapsed() < QuickPassNs;
    sinceProbe_.start();
    quickProbes_ = quick ? quickProbes_ + 1 : 0;
    if (quickProbes_ < QuickPassesWhenDone)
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
    if (const std::optional<TextLineCommands> commands = textLineCommands(event->key())) {
        if (ctrl)
            return moveWithinTextLines(extend ? commands->ctrlExtend : commands->ctrl);
        return moveWithinTextLines(extend ? commands->extend : commands->plain);
    }
    if (ctrl)
        return false;
    switch (event->key()) {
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
