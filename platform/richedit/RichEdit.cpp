#include "richedit/RichEdit.h"

#include "core/BusyCursor.h"
#include "core/Fonts.h"
#include "interchange/ColorsFormat.h"
#include "interchange/LineBreaks.h"
#include "richedit/RichEditContextMenu.h"
#include "richedit/RichEditInputMethod.h"
#include "richedit/RichEditLines.h"
#include "richedit/RichTextMime.h"
#include "richedit/ScintillaWorkarounds.h"
#include "richedit/TextAttributes.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// Inserting and laying out less than this is over before anyone could notice the pointer.
constexpr qsizetype LargePaste = 1 << 20;

constexpr int Ctrl = QsciScintillaBase::SCMOD_CTRL;
constexpr int CtrlShift = QsciScintillaBase::SCMOD_CTRL | QsciScintillaBase::SCMOD_SHIFT;
constexpr int AltShift = QsciScintillaBase::SCMOD_ALT | QsciScintillaBase::SCMOD_SHIFT;

// Keys Scintilla binds that Qt's own text boxes leave alone. Those that rewrite lines or
// change case put new text in place of the old, which takes the colour of the text before
// it, and a line cut or copied by them reaches the clipboard without its colours; the
// rectangular selections copy as plain text; zooming changes the laid-out lines that the
// select command counts. A colour is part of the text, so no key may drop one.
constexpr struct
{
    int key;
    int modifiers;
} EngineOnlyKeys[] = {
    { 'T', Ctrl }, // transpose lines
    { 'T', CtrlShift }, // copy the line
    { 'D', Ctrl }, // duplicate the selection or line
    { 'U', Ctrl }, // lower case
    { 'U', CtrlShift }, // upper case
    { 'L', Ctrl }, // cut the line
    { 'L', CtrlShift }, // delete the line
    { QsciScintillaBase::SCK_ADD, Ctrl }, // zoom
    { QsciScintillaBase::SCK_SUBTRACT, Ctrl },
    { QsciScintillaBase::SCK_DIVIDE, Ctrl },
    { QsciScintillaBase::SCK_UP, AltShift }, // rectangular selections
    { QsciScintillaBase::SCK_DOWN, AltShift },
    { QsciScintillaBase::SCK_LEFT, AltShift },
    { QsciScintillaBase::SCK_RIGHT, AltShift },
    { QsciScintillaBase::SCK_HOME, AltShift },
    { QsciScintillaBase::SCK_END, AltShift },
    { QsciScintillaBase::SCK_PRIOR, AltShift },
    { QsciScintillaBase::SCK_NEXT, AltShift },
};

} // namespace

TRichEdit::TRichEdit(QWidget* parent)
    : QsciScintillaBase(parent)
    , lines_(std::make_unique<TRichEditLines>(this))
    , selAttributes_(std::make_unique<TTextAttributes>(this))
    , styles_(this)
    , styleTable_(this)
    , batch_(this, styles_)
    , insertionColor_(this)
    , changes_(this, styles_, styleTable_, insertionColor_)
    , caretKeys_(this)
    , composition_(this, changes_, styles_, insertionColor_, [this](const QString& text) {
        // Committed text is typed, as QScintilla types it.
        QInputMethodEvent committed;
        committed.setCommitString(text);
        QsciScintillaBase::inputMethodEvent(&committed);
    })
{
    ScintillaWorkarounds::MeasureCharactersAlone();
    configure();
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
        [this](int position, int modificationType, const char*, int length, int, int, int, int, int token,
            int) { changes_.Announced(position, modificationType, length, token); });
    connect(&changes_, &ChangeTracker::TextInserted, this, &TRichEdit::TextInserted);
    connect(&changes_, &ChangeTracker::WrappingLeftToTheBackground, &caretKeys_,
        &RichEditCaretKeys::InsertionWrapsInTheBackground);
    connect(&changes_, &ChangeTracker::TextAboutToBeRemoved, this, &TRichEdit::TextAboutToBeRemoved);
    connect(&changes_, &ChangeTracker::TextRemoved, this, &TRichEdit::TextRemoved);
    connect(&changes_, &ChangeTracker::ColorsChanged, this, &TRichEdit::ColorsChanged);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TRichEdit::onUpdateUi);
    // Nothing styles the text but this class: mark whatever Scintilla asks about as done.
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this,
        [this](int position) { SendScintilla(SCI_STARTSTYLING, position); });
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::configure()
{
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_CRLF);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    SendScintilla(SCI_SETMODEVENTMASK, ScintillaWorkarounds::ModificationEventMask);
    for (int margin = 0; margin < 5; ++margin)
        SendScintilla(SCI_SETMARGINWIDTHN, margin, 0L);
    SendScintilla(SCI_SETMARGINLEFT, 0, 2L);
    SendScintilla(SCI_SETHSCROLLBAR, 0);
    SendScintilla(SCI_SETVSCROLLBAR, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines break after white space only: a colour boundary is no place to break a word.
    SendScintilla(SCI_SETWRAPMODE, SC_WRAP_WHITESPACE);
    // Setting the wrap mode switches the layout cache to the whole document, after
    // which every styling call walks it; a page's worth keeps styling linear.
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    SendScintilla(SCI_HIDESELECTION, 1);
    for (const auto& key : EngineOnlyKeys)
        SendScintilla(SCI_CLEARCMDKEY, key.key | (key.modifiers << 16));
    // Ctrl+K deletes to the end of the line in Qt's text boxes on X11, as in Emacs.
    SendScintilla(SCI_ASSIGNCMDKEY, 'K' | (SCMOD_CTRL << 16), long(SCI_DELLINERIGHT));
    // Scintilla binds Ctrl+Shift+Z to redo only on macOS; desktop users here expect it beside Ctrl+Y.
    SendScintilla(SCI_ASSIGNCMDKEY, 'Z' | ((SCMOD_CTRL | SCMOD_SHIFT) << 16), long(SCI_REDO));
    // Home and End keep to the laid-out line, as in other text boxes; pressed again where
    // they already stand, they go on to the start or end of the text line.
    SendScintilla(SCI_ASSIGNCMDKEY, SCK_HOME, long(SCI_HOMEWRAP));
    SendScintilla(SCI_ASSIGNCMDKEY, SCK_HOME | (SCMOD_SHIFT << 16), long(SCI_HOMEWRAPEXTEND));
    SendScintilla(SCI_ASSIGNCMDKEY, SCK_END, long(SCI_LINEENDWRAP));
    SendScintilla(SCI_ASSIGNCMDKEY, SCK_END | (SCMOD_SHIFT << 16), long(SCI_LINEENDWRAPEXTEND));
    // QScintilla 2.13 grabs the mouse on every press in the text, which Qt's Wayland plugin
    // refuses with a warning on standard error; Qt already sends a drag's moves to the
    // widget that got the press, so selecting by dragging works without the grab.
    // Shown by tests/user/wayland_test.py (wayland_input).
    SendScintilla(SCI_SETMOUSEDOWNCAPTURES, 0);
    applyFont();
}

void TRichEdit::applyFont()
{
    const QFont font = FontFromDesign(fontName_, fontHeight_);
    SendScintilla(SCI_STYLESETFONT, std::uintptr_t(STYLE_DEFAULT), font.family().toUtf8().constData());
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(this->font()).pixelSize();
    // Scintilla sizes fonts in points; the designed height is in pixels.
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT,
        long(std::max(1, pixels * 7200 / std::max(1, logicalDpiY()))));
    applyPalette();
}

void TRichEdit::applyPalette()
{
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, ColorToQColor(clWindowText));
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, ColorToQColor(clWindow));
    SendScintilla(SCI_STYLECLEARALL);
    styleTable_.ApplyColors();
    SendScintilla(SCI_SETSELFORE, 1, palette().color(QPalette::Active, QPalette::HighlightedText));
    SendScintilla(SCI_SETSELBACK, 1, palette().color(QPalette::Active, QPalette::Highlight));
}

void TRichEdit::SetFontName(const QString& name)
{
    fontName_ = name;
    applyFont();
}

void TRichEdit::SetFontHeight(int height)
{
    fontHeight_ = height;
    applyFont();
}

QStringList TRichEdit::LineList() const
{
    QStringList lines = QString::fromStdString(Text()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TRichEdit::SetLineList(const QStringList& lines)
{
    AnsiString text;
    for (const QString& line : lines)
        text += line.toStdString() + "\r\n";
    SetText(text);
}

LRESULT TRichEdit::Perform(UINT message, WPARAM wParam, LPARAM lParam)
{
    PutCompositionAside();
    switch (message) {
    case EM_SETSEL: {
        const int length = TextLength();
        const auto clamp = [length](LPARAM position) {
            return position < 0 ? length : static_cast<int>(std::min<LPARAM>(position, length));
        };
        setSelection({ clamp(static_cast<LPARAM>(wParam)), clamp(lParam) }, false);
        return 0;
    }
    case EM_SCROLLCARET:
        batch_.ScrollCaret();
        if (!batch_.Gathering())
            flush();
        return 0;
    default:
        return 0;
    }
}

AnsiString TRichEdit::Text() const
{
    return AnsiString(TextView());
}

std::string_view TRichEdit::TextView() const
{
    PutCompositionAside();
    const auto* characters = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return std::string_view(characters, std::size_t(TextLength()));
}

void TRichEdit::SetText(const AnsiString& text)
{
    PutCompositionAside();
    const bool convert = !NeedsNoLineBreakConversion(text);
    const AnsiString converted = convert ? WithCrLfLineBreaks(text) : AnsiString();
    const AnsiString& newText = convert ? converted : text;
    batch_.Discard();
    insertionColor_.Forget();
    // Replacing everything starts a new history, as in the Windows rich edit control;
    // an undo record of the old and the new text would also triple the memory of a
    // large text.
    changes_.BeginReplacingText();
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
    changes_.Complete();
    styles_.Reset();
    SendScintilla(SCI_ADDTEXT, newText.size(), newText.data());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    changes_.EndReplacingText();
    setSelection({ 0, 0 }, false);
}

AnsiString TRichEdit::SelText() const
{
    const TextSelection s = selection();
    AnsiString text(s.End() - s.Start() + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, long(s.Start()), long(s.End()), text.data());
    text.resize(s.End() - s.Start());
    return text;
}

QString TRichEdit::TextRange(int start, int end) const
{
    PutCompositionAside();
    start = std::clamp(start, 0, TextLength());
    end = std::clamp(end, start, TextLength());
    if (start == end)
        return {};
    const auto* bytes
        = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, start, long(end - start)));
    return QString::fromUtf8(bytes, end - start);
}

void TRichEdit::SetSelText(const AnsiString& text)
{
    PutCompositionAside();
    flush();
    const AnsiString converted = WithCrLfLineBreaks(text);
    const TextSelection s = selection();
    SendScintilla(SCI_SETTARGETSTART, s.Start());
    SendScintilla(SCI_SETTARGETEND, s.End());
    SendScintilla(SCI_REPLACETARGET, converted.size(), converted.data());
    changes_.Complete();
    const int caret = s.Start() + static_cast<int>(converted.size());
    setSelection({ caret, caret }, true);
}

bool TRichEdit::CanPaste() const
{
    const QMimeData* offered = QApplication::clipboard()->mimeData();
    return offered && canInsertFromMimeData(offered);
}

void TRichEdit::ClearSelection()
{
    // Scintilla's Clear deletes the character after the caret when nothing is selected.
    if (SelLength() > 0)
        runEditCommand(SCI_CLEAR);
}

QMenu* TRichEdit::CreateStandardContextMenu()
{
    return new RichEditContextMenu(this);
}

// A command of the menu runs outside the event that would have made its key's change
// complete, so it completes the change itself.
void TRichEdit::runEditCommand(unsigned int command)
{
    composition_.CommitWhereItStands();
    flush();
    SendScintilla(command);
    changes_.Complete();
    changes_.Pasting(std::nullopt);
}

void TRichEdit::BeginUpdate()
{
    PutCompositionAside();
    batch_.Begin();
}

void TRichEdit::EndUpdate()
{
    PutCompositionAside();
    if (batch_.End())
        flush();
}

void TRichEdit::flush()
{
    // Before the box is first shown, Scintilla's view has a size of Qt's default rather
    // than the box's, a line high or less: a caret scrolled into view there scrolls the
    // text of a tall font by a line. The scrolling is done again once the box has its size.
    if (batch_.ScrollPending() && testAttribute(Qt::WA_PendingResizeEvent))
        scrollCaretWhenSized_ = true;
    if (batch_.HasColors())
        changes_.RecordColorChange(batch_.WriteColors(styles_));
    batch_.WriteSelection();
}

void TRichEdit::FinishWrapping(int documentLine)
{
    // Making a line visible first wraps every line still waiting, at once, if this
    // one is among them.
    SendScintilla(SCI_ENSUREVISIBLE, documentLine);
}

int TRichEdit::pendingOrBoxStyleAt(int position) const
{
    if (const std::optional<int> pending = batch_.PendingStyleAt(position))
        return *pending;
    return styles_.At(position);
}

TColor TRichEdit::ColorAt(int position) const
{
    PutCompositionAside();
    return styleTable_.ColorOf(pendingOrBoxStyleAt(position));
}

std::vector<TColor> TRichEdit::Colors() const
{
    PutCompositionAside();
    std::vector<unsigned char> styles(TextLength());
    styles_.Read(0, static_cast<int>(styles.size()), styles.data());
    batch_.OverlayPending(styles.data(), static_cast<int>(styles.size()));
    std::vector<TColor> colors(styles.size());
    std::transform(styles.begin(), styles.end(), colors.begin(),
        [this](unsigned char style) { return styleTable_.ColorOf(style); });
    return colors;
}

TColor TRichEdit::SelectionColor() const
{
    const TextSelection s = selection();
    if (!s.Empty())
        return ColorAt(s.Start());
    if (const std::optional<int> style = insertionColor_.StyleSetAt(s.caret))
        return styleTable_.ColorOf(*style);
    if (s.caret > 0)
        return ColorAt(s.caret - 1);
    return TextLength() > 0 ? ColorAt(0) : clWindowText;
}

void TRichEdit::onUpdateUi(int updated)
{
    if (!(updated & SC_UPDATE_SELECTION))
        return;
    // Composing text shown or put aside moves Scintilla's selection, not the text's.
    const TextSelection s = composition_.TextSelectionWhileShown().value_or(
        TextSelection { int(SendScintilla(SCI_GETANCHOR)), int(SendScintilla(SCI_GETCURRENTPOS)) });
    if (!batch_.PendingSelection())
        insertionColor_.ForgetUnlessAt(s.caret);
    if (composition_.Active() && reportedSelection_ && reportedSelection_->anchor == s.anchor
        && reportedSelection_->caret == s.caret)
        return;
    reportedSelection_ = s;
    emit SelectionChanged();
}

// Whatever the user did through an event, typing, pasting, dropping, undoing, the
// change it made is complete once the event is handled.
bool TRichEdit::event(QEvent* event)
{
    const bool handled = QsciScintillaBase::event(event);
    changes_.Complete();
    changes_.Pasting(std::nullopt);
    return handled;
}

bool TRichEdit::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Drop)
        composition_.CommitWhereItStands();
    // Inserted text is painted in its own colour, never first in the default one.
    changes_.Complete();
    const bool handled = QsciScintillaBase::viewportEvent(event);
    changes_.Complete();
    changes_.Pasting(std::nullopt);
    return handled;
}

// Other programs may offer rich text alone, HTML with no plain text beside it.
bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText() || source->hasHtml()
        || source->hasFormat(QString::fromLatin1(ColorsFormat::MimeType));
}

// Every paste, from the keyboard, the menu, the middle button or a drop, hands its text
// over here just before it is inserted.
QByteArray TRichEdit::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    std::optional<ColoredText> pasted = RichTextMime::Read(source);
    QByteArray text;
    if (pasted) {
        rectangular = false;
        text = QByteArray::fromStdString(pasted->text);
    } else {
        text = QByteArray::fromStdString(
            WithCrLfLineBreaks(QsciScintillaBase::fromMimeData(source, rectangular).toStdString()));
    }
    changes_.Pasting(std::move(pasted));
    if (text.size() >= LargePaste)
        TBusyCursor::UntilIdle();
    return text;
}

// Copying, cutting and dragging hand the selected text over here.
QMimeData* TRichEdit::toMimeData(const QByteArray& text, bool rectangular) const
{
    const TextSelection s = selection();
    const int length = s.End() - s.Start();
    if (rectangular || length != text.size())
        return QsciScintillaBase::toMimeData(
            QByteArray::fromStdString(WithLfLineBreaks(text.toStdString())), rectangular);
    RichTextMime::ColoredCopy copy(text);
    styles_.ForEachRun(s.Start(), s.End(),
        [&](std::size_t runLength, unsigned char style) { copy.Add(runLength, styleTable_.ColorOf(style)); });
    auto* mime = new QMimeData;
    copy.AddTo(mime);
    return mime;
}

// Scintilla reports caret moves only when it next repaints; a move there and back
// in between must still forget the colour meant for the old place.
//
// A key that reaches the box while something is composed was not the input method's:
// typed text commits the composing text first (the input method may have gone away,
// and what the user saw stays); any other key acts on the text alone, and the
// composing text follows the caret.
void TRichEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QPoint caret = inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menuEvent(
            QContextMenuEvent::Keyboard, caret, mapToGlobal(caret), event->modifiers());
        contextMenuEvent(&menuEvent);
        return;
    }
    if (composition_.Active()) {
        const QString typed = event->text();
        const bool typesText = !typed.isEmpty() && (typed.front().isPrint() || typed.front() == u'\r')
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typesText)
            composition_.CommitWhereItStands();
        else
            composition_.PutAside();
    }
    if (caretKeys_.Handle(event))
        event->accept();
    else
        QsciScintillaBase::keyPressEvent(event);
    changes_.Complete();
    insertionColor_.ForgetUnlessAt(int(SendScintilla(SCI_GETCURRENTPOS)));
    composition_.Restore();
}

void TRichEdit::resizeEvent(QResizeEvent* event)
{
    QsciScintillaBase::resizeEvent(event);
    // Another width has every line wrapped again.
    if (event->size().width() != event->oldSize().width())
        caretKeys_.RewrapStarted();
    if (scrollCaretWhenSized_) {
        scrollCaretWhenSized_ = false;
        batch_.ScrollCaret();
        if (!batch_.Gathering())
            flush();
    }
}

// As in Qt's own text boxes, a click commits what is being composed where it stands.
void TRichEdit::mousePressEvent(QMouseEvent* event)
{
    composition_.CommitWhereItStands();
    QsciScintillaBase::mousePressEvent(event);
    changes_.Complete();
    insertionColor_.ForgetUnlessAt(int(SendScintilla(SCI_GETCURRENTPOS)));
}

void TRichEdit::focusInEvent(QFocusEvent* event)
{
    SendScintilla(SCI_HIDESELECTION, 0L);
    QsciScintillaBase::focusInEvent(event);
}

void TRichEdit::focusOutEvent(QFocusEvent* event)
{
    SendScintilla(SCI_HIDESELECTION, 1);
    QsciScintillaBase::focusOutEvent(event);
    // The input method commits what it composed, or drops it, as the focus moves on;
    // composing text it no longer knows of is committed as shown, once it has had its say.
    if (composition_.Active() && event->reason() != Qt::PopupFocusReason)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!hasFocus())
                    composition_.CommitAsShown();
            },
            Qt::QueuedConnection);
}

bool TRichEdit::focusNextPrevChild(bool next)
{
    // Tab moves the focus on rather than inserting a tab character.
    return QWidget::focusNextPrevChild(next);
}

void TRichEdit::changeEvent(QEvent* event)
{
    QsciScintillaBase::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

// The menu of Qt's text boxes in place of Scintilla's own. From the keyboard (the Menu
// key, or Shift+F10 as on other desktops' text boxes) it opens at the caret.
void TRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    composition_.CommitWhereItStands();
    CreateStandardContextMenu()->popup(event->globalPos());
    event->accept();
}

void TRichEdit::inputMethodEvent(QInputMethodEvent* event)
{
    composition_.Handle(*event);
    changes_.Complete();
    event->accept();
    updateMicroFocus();
}

QVariant TRichEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The text around the caret is the text's own; the caret's rectangle, where the
    // candidates open, is at the composing text's cursor.
    const bool wasShown = RichEditInputMethod::ReadsText(query) && composition_.PutAside();
    std::optional<QVariant> answer = RichEditInputMethod::Answer(*this, query);
    if (wasShown)
        composition_.Restore();
    if (answer)
        return *answer;
    return QsciScintillaBase::inputMethodQuery(query);
}
