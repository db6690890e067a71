#pragma once

#include "AnsiString.h"
#include "Colors.h"
#include "Messages.h"

#include <QStringList>
#include <Qsci/qsciscintillabase.h>
#include <memory>
#include <optional>
#include <vector>

class TRichEditLines;
class TTextAttributes;

// An editable multi-line text box in which every character has its own colour.
//
// Its text is 8-bit (UTF-8) and every line break is CR LF, counting two positions;
// positions from Text() and selection positions are the same units for any text.
// It wraps at its width, shows no scroll bars, hides its selection while it lacks
// the focus and lets Tab move the focus on.
//
// Typed or pasted text takes the colour of the character before it, or the colour
// last set on an empty selection at the caret, until the caret moves.
//
// Between BeginUpdate() and EndUpdate() selection and colour changes are gathered
// and reach the box once, at the end.
class TRichEdit : public QsciScintillaBase, public TMessageReceiver
{
    Q_OBJECT
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QString FontCharset MEMBER fontCharset_)
    Q_PROPERTY(bool ParentFont MEMBER parentFont_)
    Q_PROPERTY(QStringList Lines READ LineList WRITE SetLineList)
    Q_PROPERTY(int TabOrder MEMBER tabOrder_)

public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    HWND Handle() { return this; }
    LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam) override;

    AnsiString Text() const;
    // Replaces the whole text; every character gets the default colour.
    void SetText(const AnsiString& text);
    int TextLength() const;

    int SelStart() const;
    // An empty selection at position; past the end means the end.
    void SetSelStart(int position);
    int SelLength() const;
    // The end of the selection where the caret stands: its start when the user
    // selected backwards, its end otherwise.
    int CaretPosition() const;
    // Selects length positions from the selection's start, cut at the end of the
    // text, with the caret at the end, and scrolls the caret into view.
    void SetSelLength(int length);
    AnsiString SelText() const;
    // Replaces the selection as typing would: line breaks become CR LF, colour by
    // the insertion rule, the caret after the new text.
    void SetSelText(const AnsiString& text);

    TTextAttributes* SelAttributes() const { return selAttributes_.get(); }
    TRichEditLines* Lines() const { return lines_.get(); }

    // The colour of the character at position, and of every character at once.
    TColor ColorAt(int position) const;
    std::vector<TColor> Colors() const;

    void BeginUpdate();
    void EndUpdate();

    // Brings the box's map of wrapped lines up to date through documentLine. The box
    // wraps in the background as time allows; the map is only exact once it has.
    void WrapThrough(int documentLine) const;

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
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    struct Selection
    {
        int anchor = 0;
        int caret = 0;
    };
    struct StyleRun
    {
        int start;
        int length;
        int style;
    };
    // Pending runs written to the box at once; a span of one run takes its style.
    struct StyledSpan
    {
        int start;
        int end;
        std::size_t runs;
        int style;
        std::size_t buffered;
    };

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    void configure();
    void applyFont();
    void applyPalette();
    Selection selection() const;
    void setSelection(Selection selection, bool scrollCaret);
    void flush();
    void flushSelection();
    void flushStyles() const;
    void rewrapAfterColouring(int start, int end) const;
    void rewrap() const;
    std::vector<StyledSpan> pendingSpans() const;
    static const StyledSpan& spanHolding(const std::vector<StyledSpan>& spans, int position);
    void readStyles(int start, int end, unsigned char* styles) const;
    int styleFor(TColor color);
    TColor colorOfStyle(int style) const;
    void forgetInsertionColorUnlessAt(int caret);
    void onModified(int position, int modificationType, const char* text, int length, int linesAdded,
        int line, int foldNow, int foldPrevious, int token, int annotationLinesAdded);
    void onUpdateUi(int updated);
    void styleInsertedText(int position, int length);

    std::unique_ptr<TRichEditLines> lines_;
    std::unique_ptr<TTextAttributes> selAttributes_;
    QString fontName_;
    int fontHeight_ = 0;
    QString fontCharset_;
    bool parentFont_ = true;
    int tabOrder_ = -1;

    std::vector<TColor> styleColors_;
    mutable std::optional<int> textLength_;
    int updateDepth_ = 0;
    std::optional<Selection> pendingSelection_;
    bool pendingScroll_ = false;
    // Colour changes not yet handed to Scintilla; reading a colour hands them over first.
    mutable std::vector<StyleRun> pendingRuns_;
    // True while no character can hold a style but the default one.
    mutable bool allStylesDefault_ = true;
    std::optional<int> insertionStyle_;
    int insertionPosition_ = 0;
    bool replacingText_ = false;
};
