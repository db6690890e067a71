#pragma once

#include "interchange/ColoredText.h"
#include "richedit/ColorHistory.h"
#include "richedit/StyleRuns.h"

#include <QObject>
#include <optional>
#include <vector>

class BoxStyles;
class InsertionColorRule;
class QsciScintillaBase;
class StyleTable;

// Follows each change of the box's text from the moment Scintilla announces it until it
// has been made: keeps the colour history in step with Scintilla's undo history, gives
// inserted text its colours (the insertion rule, the colours of pasted text, or what
// undo and redo bring back) and reports the change.
//
// Scintilla announces changes before making them and says nothing after (see
// ScintillaWorkarounds::ModificationEventMask); a change is complete when the next is
// announced, or when the box says so after the event or the call that made it.
class ChangeTracker : public QObject
{
    Q_OBJECT

public:
    ChangeTracker(QsciScintillaBase* box, BoxStyles& styles, StyleTable& styleTable,
        InsertionColorRule& insertionColor);

    // What Scintilla announces (SCN_MODIFIED): an insertion or removal about to be made,
    // or a colour change of the history being undone or redone.
    void Announced(int position, int modificationType, int length, int token);
    void Complete();

    // From this many bytes on, an insertion leaves more lines waiting to be wrapped than
    // a key may wait for: the engine wraps shorter changes as they are made, and leaves
    // these to the background (engine/patches/wrap-small-changes-at-once.patch).
    static constexpr int LargeInsertion = 64 * 1024;

    int TextLength() const { return textLength_; }

    // While the whole text is replaced there is no history and no colour to keep.
    void BeginReplacingText();
    void EndReplacingText();

    // Composing text shown or taken away again is no change of the text: it is left out
    // of the history and of the length, and not reported (RichEditComposition).
    void SetComposing(bool composing) { composing_ = composing; }

    // A colour change the box has just written, as an undo step of its own.
    void RecordColorChange(ColorChange change);

    // The text about to be pasted or dropped, with its colours. QScintilla hands it over
    // through a const function just before inserting it, hence const here.
    void Pasting(std::optional<ColoredText> text) const { pasted_ = std::move(text); }

signals:
    void TextInserted(int position, int length);
    void TextAboutToBeRemoved(int position, int length);
    void TextRemoved(int position, int length);
    void ColorsChanged(int start, int end);
    // A large insertion left its lines waiting to be wrapped in the background.
    void WrappingLeftToTheBackground();

private:
    enum class Origin {
        User,
        Undo,
        Redo,
    };
    struct PendingChange
    {
        bool insertion = false;
        int position = 0;
        int length = 0;
        Origin origin = Origin::User;
        // The colours undo or redo brings back with inserted text.
        std::optional<StyleRuns> colors;
    };

    void beforeInsertion(int position, int length, Origin origin);
    void beforeRemoval(int position, int length, Origin origin);
    void colorChangeUndoneOrRedone(int token, Origin origin);
    void colorInsertion(const PendingChange& change);
    StyleRuns insertedStyles(int position, int length);

    QsciScintillaBase* box_;
    BoxStyles& styles_;
    StyleTable& styleTable_;
    InsertionColorRule& insertionColor_;
    ColorHistory history_;
    int textLength_ = 0;
    std::optional<PendingChange> pending_;
    bool replacingText_ = false;
    bool composing_ = false;
    mutable std::optional<ColoredText> pasted_;
};
