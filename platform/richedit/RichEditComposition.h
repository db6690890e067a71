#pragma once

#include "richedit/StyleBatch.h"
#include "richedit/StyleRuns.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class BoxStyles;
class ChangeTracker;
class InsertionColorRule;
class QInputMethodEvent;
class QsciScintillaBase;

// What an input method is composing in the box: shown at the caret, underlined, in the
// colour it will take, but not yet part of the text.
//
// Scintilla draws only what its document holds, and QScintilla 2.13 puts composing text
// there as a tentative undo step that it undoes before each update: whatever reads the
// box meanwhile finds it in the text, and text typed while an input method is gone is
// undone with it when the next composition begins. So the box shows composing text
// itself: in the document for drawing, left out of the undo history and of every report
// of a change, and put aside whenever anything reads or changes the text, so that the
// text, the selection, the clipboard, the commands and readers never hold it.
//
// Begun over a selection, it stands in for it, and its commit replaces it in one undo
// step. A key or a command that moves the caret takes it along; a click, a typed
// character or the loss of the focus commits it where it stands.
class RichEditComposition
{
public:
    // type inserts committed text as typing does.
    RichEditComposition(QsciScintillaBase* box, ChangeTracker& changes, BoxStyles& styles,
        const InsertionColorRule& insertionColor, std::function<void(const QString&)> type);

    void Handle(const QInputMethodEvent& event);

    // Composing, whether shown at this moment or put aside.
    bool Active() const { return !preedit_.isEmpty(); }
    // The selection of the text itself while the composing text is shown.
    std::optional<TextSelection> TextSelectionWhileShown() const;

    // Takes the composing text out of the document; it comes back when the event loop
    // next runs, at the caret. The commands call this for every word they colour.
    void PutAsideUntilIdle()
    {
        if (shown_)
            putAsideUntilIdle();
    }
    // Takes the composing text out of the document until Restore(); says whether it
    // was shown.
    bool PutAside();
    // Shows the composing text again: in place of the same selection, or at the caret.
    void Restore();
    // Commits the composing text where it stands: the input method's own commit if it
    // makes one, what the box shows otherwise (an input method that has gone away).
    void CommitWhereItStands();
    // Commits what the box shows, without asking the input method.
    void CommitAsShown();

private:
    struct Replaced
    {
        QByteArray text;
        StyleRuns styles;
    };

    bool isEcho(const QInputMethodEvent& event);
    void takePreedit(const QInputMethodEvent& event);
    void putAsideUntilIdle();
    void show(bool standInForSelection);
    void hide();
    bool standsInAgain() const;
    void commit(const QString& text, int replacementStart, int replacementLength);
    void replaceRange(int start, int length, const QByteArray& bytes);
    template <typename Change> void outsideHistory(Change change);
    TextSelection boxSelection() const;
    void setBoxSelection(TextSelection selection);

    QsciScintillaBase* box_;
    ChangeTracker& changes_;
    BoxStyles& styles_;
    const InsertionColorRule& insertionColor_;
    std::function<void(const QString&)> type_;

    QString preedit_;
    QByteArray preeditBytes_;
    // Where the input method's cursor stands in the composing text, in bytes.
    int cursorBytes_ = 0;
    struct Underline
    {
        int start;
        int length;
        int indicator;
    };
    // How the input method marks the parts of the composing text, in bytes.
    std::vector<Underline> underlines_;

    bool shown_ = false;
    // Where the composing text stands in the document while shown.
    int at_ = 0;
    // The text's own selection while the composing text is shown.
    TextSelection textSelection_;
    // The selected text the composing text stands in for.
    std::optional<Replaced> replaced_;
    bool restorePosted_ = false;
    // What a click last committed, which an input method may commit once more.
    std::optional<QString> echo_;
};
