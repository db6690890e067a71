#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class QKeyEvent;
class QsciScintillaBase;

// The caret keys while the box wraps many lines in the background: after a large
// insertion or a change of width, until Scintilla has wrapped them all.
//
// Scintilla lays out every line still waiting before it moves the caret for a key (see
// ScintillaWorkarounds.h), which after a 10 MB paste keeps the first arrow key waiting
// for seconds. So while lines wait, the box moves the caret itself for the arrow keys,
// Home, End, Page Up and Page Down, alone or with Shift or Ctrl, as Scintilla's own
// commands would: moves within and between the text's lines through a second view of
// the same text that does not wrap, and moves by and along laid-out lines (Home and End
// included) from the lines around the caret, which are laid out because they are on
// screen. The view then scrolls the caret into sight by the lines wrapped so far. Other
// keys, and rectangular selections, are Scintilla's as ever.
//
// After such an insertion it also brings the caret back into view once the lines on
// screen are wrapped (see ScintillaWorkarounds.h).
class RichEditCaretKeys : public QObject
{
public:
    explicit RichEditCaretKeys(QsciScintillaBase* box);
    ~RichEditCaretKeys() override;

    // Many lines wait to be wrapped again, if the text is long.
    void RewrapStarted();
    bool RewrapWaits() const { return rewrapWaits_; }
    // An insertion too large to wrap at once left its lines waiting, with the caret after
    // it to be kept in view.
    void InsertionWrapsInTheBackground();

    // Moves the caret for the key and says so, or leaves the key to Scintilla.
    bool Handle(const QKeyEvent* event);

private:
    void probe();
    void scrollCaretIntoWrappedView();
    bool caretShown() const;
    bool moveWithinTextLines(int command);
    bool moveToLaidOutLineEnd(bool toEnd, bool extend);
    long firstPositionBelow(long from, long to, long y) const;
    bool moveByLaidOutLines(int direction, bool extend);
    bool moveByPage(int direction, bool extend);
    void layOutAroundCaret();
    int chosenX();
    void moveKeepingX(long caret, bool extend, int x);
    void select(long anchor, long caret);

    QsciScintillaBase* box_;
    // The same text, unwrapped, while lines wait.
    std::unique_ptr<QsciScintillaBase> lineView_;
    bool rewrapWaits_ = false;
    // Scintilla wraps waiting lines a millisecond at a time whenever the event loop is
    // idle; this timer, firing on each of those passes too, asks whether it has finished.
    QTimer probe_;
    // The x kept across moves by laid-out lines, and the caret position it belongs to.
    std::optional<int> chosenX_;
    long chosenXCaret_ = -1;
};
