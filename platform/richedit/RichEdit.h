#pragma once

#include "core/AnsiString.h"
#include "core/Colors.h"
#include "core/Messages.h"
#include "richedit/BoxStyles.h"
#include "richedit/ChangeTracker.h"
#include "richedit/InsertionColorRule.h"
#include "richedit/RichEditCaretKeys.h"
#include "richedit/RichEditComposition.h"
#include "richedit/StyleBatch.h"
#include "richedit/StyleTable.h"

#include <QStringList>
#include <Qsci/qsciscintillabase.h>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QMenu;
class TRichEditLines;
class TTextAttributes;

// An editable multi-line text box in which every character has its own colour.
//
// Its text is 8-bit (UTF-8) and every line break is CR LF, counting two positions;
// positions from Text() and selection positions are the same units for any text.
// It wraps at its width at white space, shows no scroll bars, hides its selection
// while it lacks the focus and lets Tab move the focus on.
//
// Typed or pasted text takes the colour of the character before it, or the colour
// last set on an empty selection at the caret, until the caret moves. Undo and redo,
// cut, copy, paste and drag and drop keep every character's colour; a colour change is
// an undo step of its own.
//
// Between BeginUpdate() and EndUpdate() selection and colour changes are gathered
// and reach the box once, at the end.
class TRichEdit : public QsciScintillaBase, public TMessageReceiver
{
    Q_OBJECT
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(bool ParentFont MEMBER parentFont_)
    Q_PROPERTY(QStringList Lines READ LineList WRITE SetLineList)
    Q_PROPERTY(int TabOrder MEMBER tabOrder_)

public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    TWindowHandle Handle() { return this; }
    LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam) override;

    AnsiString Text() const;
    // The same text without a copy of it, valid until the text next changes: a command
    // that reads a long text and changes only its colours needs no copy.
    std::string_view TextView() const;
    // Replaces the whole text and starts a new undo history; every character gets the
    // default colour.
    void SetText(const AnsiString& text);
    int TextLength() const { return changes_.TextLength(); }

    int SelStart() const { return selection().Start(); }
    // An empty selection at position; past the end means the end.
    void SetSelStart(int position);
    int SelLength() const { return selection().End() - selection().Start(); }
    // The end of the selection where the caret stands: its start when the user
    // selected backwards, its end otherwise.
    int CaretPosition() const { return selection().caret; }
    // Selects length positions from the selection's start, cut at the end of the
    // text, with the caret at the end, and scrolls the caret into view.
    void SetSelLength(int length);
    AnsiString SelText() const;
    // The text from start to end, as Qt reads it.
    QString TextRange(int start, int end) const;
    // Replaces the selection as typing would: line breaks become CR LF, colour by
    // the insertion rule, the caret after the new text.
    void SetSelText(const AnsiString& text);

    // What the context menu's items do, each as its key would.
    bool ReadOnly() const { return SendScintilla(SCI_GETREADONLY) != 0; }
    bool CanUndo() const { return SendScintilla(SCI_CANUNDO) != 0; }
    bool CanRedo() const { return SendScintilla(SCI_CANREDO) != 0; }
    // Whether the clipboard holds anything the box pastes.
    bool CanPaste() const;
    void Undo() { runEditCommand(SCI_UNDO); }
    void Redo() { runEditCommand(SCI_REDO); }
    void CutToClipboard() { runEditCommand(SCI_CUT); }
    void CopyToClipboard() { runEditCommand(SCI_COPY); }
    void PasteFromClipboard() { runEditCommand(SCI_PASTE); }
    // Deletes the selected text, if any.
    void ClearSelection();
    void SelectAll() { runEditCommand(SCI_SELECTALL); }
    // The context menu the box shows, its items enabled for the box as it is now.
    QMenu* CreateStandardContextMenu();

    TTextAttributes* SelAttributes() const { return selAttributes_.get(); }
    TRichEditLines* Lines() const
    {
        PutCompositionAside();
        return lines_.get();
    }

    // Takes what an input method is composing out of the box until the event loop next
    // runs: whatever reads the text or moves the selection calls this first, since
    // composing text is shown but is not yet text.
    void PutCompositionAside() const { composition_.PutAsideUntilIdle(); }

    // The colour of the character at position, and of every character at once.
    TColor ColorAt(int position) const;
    std::vector<TColor> Colors() const;

    void BeginUpdate();
    void EndUpdate();

    // Has the box wrap every line still waiting to be wrapped, if documentLine is among
    // them: the box wraps in the background as time allows, and its map of wrapped lines
    // is only exact once it has.
    void FinishWrapping(int documentLine);

    QString FontName() const { return fontName_; }
    void SetFontName(const QString& name);
    int FontHeight() const { return fontHeight_; }
    void SetFontHeight(int height);
    QStringList LineList() const;
    void SetLineList(const QStringList& lines);

    // Used by the selection's text attributes.
    TColor SelectionColor() const;
    void SetSelectionColor(TColor color);

signals:
    // Text of length bytes now stands at position.
    void TextInserted(int position, int length);
    // The length bytes at position are about to go; they can still be read.
    void TextAboutToBeRemoved(int position, int length);
    // The length bytes that stood at position are gone.
    void TextRemoved(int position, int length);
    // The caret or the selection moved.
    void SelectionChanged();
    // The characters from start to end took new colours; the text is unchanged.
    void ColorsChanged(int start, int end);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void configure();
    void applyFont();
    void applyPalette();
    TextSelection selection() const;
    void setSelection(TextSelection selection, bool scrollCaret);
    void flush();
    int pendingOrBoxStyleAt(int position) const;
    void onUpdateUi(int updated);
    void runEditCommand(unsigned int command);

    std::unique_ptr<TRichEditLines> lines_;
    std::unique_ptr<TTextAttributes> selAttributes_;
    QString fontName_;
    int fontHeight_ = 0;
    bool parentFont_ = true;
    int tabOrder_ = -1;

    BoxStyles styles_;
    StyleTable styleTable_;
    StyleBatch batch_;
    InsertionColorRule insertionColor_;
    ChangeTracker changes_;
    RichEditCaretKeys caretKeys_;
    // Put aside by whatever reads the box, const or not.
    mutable RichEditComposition composition_;
    // A caret scrolled into view before the box had its size, to be scrolled again.
    bool scrollCaretWhenSized_ = false;
    // The selection last reported as changed, while something is composed.
    std::optional<TextSelection> reportedSelection_;
};

// The commands select and colour word after word, so these stay out of the way.

inline TextSelection TRichEdit::selection() const
{
    PutCompositionAside();
    if (const std::optional<TextSelection>& pending = batch_.PendingSelection())
        return *pending;
    return { int(SendScintilla(SCI_GETANCHOR)), int(SendScintilla(SCI_GETCURRENTPOS)) };
}

inline void TRichEdit::setSelection(TextSelection selection, bool scrollCaret)
{
    PutCompositionAside();
    insertionColor_.ForgetUnlessAt(selection.caret);
    batch_.SetSelection(selection, scrollCaret);
    if (!batch_.Gathering())
        flush();
}

inline void TRichEdit::SetSelStart(int position)
{
    const int start = position < 0 ? 0 : position > TextLength() ? TextLength() : position;
    setSelection({ start, start }, false);
}

inline void TRichEdit::SetSelLength(int length)
{
    const long long start = SelStart();
    const long long end = start + length;
    setSelection({ int(start), int(end < 0 ? 0 : end > TextLength() ? TextLength() : end) }, true);
}

inline void TRichEdit::SetSelectionColor(TColor color)
{
    const int style = styleTable_.StyleFor(color);
    const TextSelection s = selection();
    if (s.Empty()) {
        insertionColor_.Set(s.caret, style);
        return;
    }
    batch_.Color(s.Start(), s.End() - s.Start(), style);
    if (!batch_.Gathering())
        flush();
}
