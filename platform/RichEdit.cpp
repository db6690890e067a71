#include "RichEdit.h"

#include "BusyCursor.h"
#include "Exception.h"
#include "Fonts.h"
#include "RichEditLines.h"
#include "TextAttributes.h"

#include <QEvent>
#include <QFont>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Styles 32 to 39 are Scintilla's own (default, line numbers, ...); colours use the rest.
constexpr int FirstReservedStyle = QsciScintillaBase::STYLE_DEFAULT;
constexpr int LastReservedStyle = 39;
constexpr int StylesReadAtOnce = 1 << 20;
// Inserting and laying out less than this is over before anyone could notice the pointer.
constexpr qsizetype LargePaste = 1 << 20;
// Each write to the box costs as much as some dozens of characters, so runs closer than
// this are written as one span, with the colours between them read back first.
constexpr int SpanSplittingGap = 64;
// Checking a line's wrapping lays it out; past this many lines a background rewrap
// of everything costs the user less.
constexpr int LinesCheckedAfterColouring = 16;

// Lone CRs and LFs become CR LF, the only line break the box holds.
AnsiString withCrLfLineBreaks(std::string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    std::size_t copiedTo = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        result.append(text, copiedTo, i - copiedTo);
        result += "\r\n";
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        copiedTo = i + 1;
    }
    result.append(text, copiedTo);
    return result;
}

} // namespace

TRichEdit::TRichEdit(QWidget* parent)
    : QsciScintillaBase(parent)
    , lines_(std::make_unique<TRichEditLines>(this))
    , selAttributes_(std::make_unique<TTextAttributes>(this))
    , styleColors_ { clWindowText }
{
    configure();
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &TRichEdit::onModified);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TRichEdit::onUpdateUi);
    // Nothing styles the text but this class: mark whatever Scintilla asks about as done.
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this,
        [this](int position) { send(SCI_STARTSTYLING, position); });
}

TRichEdit::~TRichEdit() = default;

long TRichEdit::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return SendScintilla(message, wParam, lParam);
}

void TRichEdit::configure()
{
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
    send(SCI_SETEOLMODE, SC_EOL_CRLF);
    send(SCI_SETPASTECONVERTENDINGS, 1);
    send(SCI_SETLEXER, SCLEX_CONTAINER);
    send(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    for (int margin = 0; margin < 5; ++margin)
        send(SCI_SETMARGINWIDTHN, margin, 0);
    send(SCI_SETMARGINLEFT, 0, 2);
    send(SCI_SETHSCROLLBAR, 0);
    send(SCI_SETVSCROLLBAR, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    send(SCI_SETWRAPMODE, SC_WRAP_WORD);
    // Setting the wrap mode switches the layout cache to the whole document, after
    // which every styling call walks it; a page's worth keeps styling linear.
    send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    send(SCI_HIDESELECTION, 1);
    // QScintilla 2.13 grabs the mouse on every press in the text, which Qt's Wayland plugin
    // refuses with a warning on standard error; Qt already sends a drag's moves to the
    // widget that got the press, so selecting by dragging works without the grab.
    send(SCI_SETMOUSEDOWNCAPTURES, 0);
    applyFont();
}

void TRichEdit::applyFont()
{
    const QFont font = FontFromDesign(fontName_, fontHeight_);
    SendScintilla(SCI_STYLESETFONT, std::uintptr_t(STYLE_DEFAULT), font.family().toUtf8().constData());
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(this->font()).pixelSize();
    // Scintilla sizes fonts in points; the designed height is in pixels.
    send(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, std::max(1, pixels * 7200 / std::max(1, logicalDpiY())));
    applyPalette();
}

void TRichEdit::applyPalette()
{
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, ColorToQColor(clWindowText));
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, ColorToQColor(clWindow));
    send(SCI_STYLECLEARALL);
    for (std::size_t style = 1; style < styleColors_.size(); ++style)
        SendScintilla(SCI_STYLESETFORE, style, ColorToQColor(styleColors_[style]));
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
        pendingScroll_ = true;
        if (updateDepth_ == 0)
            flush();
        return 0;
    default:
        return 0;
    }
}

AnsiString TRichEdit::Text() const
{
    const int length = TextLength();
    const auto* characters = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return AnsiString(characters, length);
}

void TRichEdit::SetText(const AnsiString& text)
{
    const AnsiString converted = withCrLfLineBreaks(text);
    pendingRuns_.clear();
    pendingSelection_.reset();
    insertionStyle_.reset();
    replacingText_ = true;
    // Laying out a large text as it arrives is slow; wrapping it afterwards happens
    // in the background.
    send(SCI_SETWRAPMODE, SC_WRAP_NONE);
    // Replacing everything starts a new history, as in the Windows rich edit control;
    // an undo record of the old and the new text would also triple the memory of a
    // large text.
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_CLEARALL);
    SendScintilla(SCI_ADDTEXT, converted.size(), converted.data());
    send(SCI_SETUNDOCOLLECTION, 1);
    send(SCI_SETWRAPMODE, SC_WRAP_WORD);
    send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    replacingText_ = false;
    allStylesDefault_ = true;
    setSelection({ 0, 0 }, false);
}

int TRichEdit::TextLength() const
{
    // Asked for twice per coloured word; every change of the text forgets it.
    if (!textLength_)
        textLength_ = send(SCI_GETLENGTH);
    return *textLength_;
}

TRichEdit::Selection TRichEdit::selection() const
{
    if (pendingSelection_)
        return *pendingSelection_;
    return { int(send(SCI_GETANCHOR)), int(send(SCI_GETCURRENTPOS)) };
}

int TRichEdit::SelStart() const
{
    const Selection s = selection();
    return std::min(s.anchor, s.caret);
}

int TRichEdit::SelLength() const
{
    const Selection s = selection();
    return std::abs(s.caret - s.anchor);
}

int TRichEdit::CaretPosition() const { return selection().caret; }

void TRichEdit::SetSelStart(int position)
{
    const int start = std::clamp(position, 0, TextLength());
    setSelection({ start, start }, false);
}

void TRichEdit::SetSelLength(int length)
{
    const int start = SelStart();
    const int end
        = static_cast<int>(std::clamp<long long>(static_cast<long long>(start) + length, 0, TextLength()));
    setSelection({ start, end }, true);
}

AnsiString TRichEdit::SelText() const
{
    const Selection s = selection();
    const int start = std::min(s.anchor, s.caret);
    const int end = std::max(s.anchor, s.caret);
    AnsiString text(end - start + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, long(start), long(end), text.data());
    text.resize(end - start);
    return text;
}

void TRichEdit::SetSelText(const AnsiString& text)
{
    flush();
    const AnsiString converted = withCrLfLineBreaks(text);
    const Selection s = selection();
    const int start = std::min(s.anchor, s.caret);
    send(SCI_SETTARGETSTART, start);
    send(SCI_SETTARGETEND, std::max(s.anchor, s.caret));
    SendScintilla(SCI_REPLACETARGET, converted.size(), converted.data());
    const int caret = start + static_cast<int>(converted.size());
    setSelection({ caret, caret }, true);
}

void TRichEdit::setSelection(Selection selection, bool scrollCaret)
{
    forgetInsertionColorUnlessAt(selection.caret);
    pendingSelection_ = selection;
    pendingScroll_ = pendingScroll_ || scrollCaret;
    if (updateDepth_ == 0)
        flush();
}

void TRichEdit::BeginUpdate()
{
    ++updateDepth_;
}

void TRichEdit::EndUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        flush();
}

void TRichEdit::flush()
{
    flushStyles();
    flushSelection();
}

void TRichEdit::flushSelection()
{
    if (pendingSelection_) {
        // Unlike SCI_SETSEL, these leave scrolling to EM_SCROLLCARET and SetSelLength.
        send(SCI_SETANCHOR, pendingSelection_->anchor);
        send(SCI_SETCURRENTPOS, pendingSelection_->caret);
        pendingSelection_.reset();
    }
    if (pendingScroll_) {
        send(SCI_SCROLLCARET);
        pendingScroll_ = false;
    }
}

void TRichEdit::flushStyles() const
{
    if (pendingRuns_.empty())
        return;
    std::vector<StyledSpan> spans = pendingSpans();
    std::size_t buffered = 0;
    for (StyledSpan& span : spans) {
        if (span.runs > 1) {
            span.buffered = buffered;
            buffered += span.end - span.start;
        }
    }
    // The colours between the runs of a span must survive its one write.
    std::vector<unsigned char> styles(buffered);
    for (const StyledSpan& span : spans) {
        if (span.runs > 1)
            readStyles(span.start, span.end, styles.data() + span.buffered);
    }
    for (const StyleRun& run : pendingRuns_) {
        const StyledSpan& span = spans.size() == 1 ? spans.front() : spanHolding(spans, run.start);
        if (span.runs > 1)
            std::memset(styles.data() + span.buffered + (run.start - span.start), run.style, run.length);
        if (run.style != 0)
            allStylesDefault_ = false;
    }
    pendingRuns_.clear();
    for (const StyledSpan& span : spans) {
        send(SCI_STARTSTYLING, span.start);
        if (span.runs > 1)
            SendScintilla(SCI_SETSTYLINGEX, span.end - span.start,
                reinterpret_cast<const char*>(styles.data() + span.buffered));
        else
            send(SCI_SETSTYLING, span.end - span.start, span.style);
    }
    emit const_cast<TRichEdit*>(this)->ColorsChanged(spans.front().start, spans.back().end);
    rewrapAfterColouring(spans.front().start, spans.back().end);
}

void TRichEdit::rewrapAfterColouring(int start, int end) const
{
    // Scintilla measures text one run of a style at a time, so a new colour boundary
    // can move where a line wraps by a pixel or two; it rewraps by itself only after
    // the text changes. A few coloured lines are checked here; many are left to a
    // rewrap of everything in the background.
    const int firstLine = send(SCI_LINEFROMPOSITION, start);
    const int lastLine = send(SCI_LINEFROMPOSITION, end);
    if (lastLine - firstLine < LinesCheckedAfterColouring) {
        bool partsUnchanged = true;
        for (int line = firstLine; line <= lastLine && partsUnchanged; ++line) {
            const int partsShown = send(SCI_VISIBLEFROMDOCLINE, line + 1) - send(SCI_VISIBLEFROMDOCLINE, line);
            partsUnchanged = send(SCI_WRAPCOUNT, line) == partsShown;
        }
        if (partsUnchanged)
            return;
    }
    rewrap();
}

void TRichEdit::WrapThrough(int documentLine) const
{
    // Making a line visible first wraps every line still waiting, at once, if this
    // one is among them.
    send(SCI_ENSUREVISIBLE, documentLine);
}

void TRichEdit::rewrap() const
{
    // Restating a style's colour marks every line to be rewrapped, in the background,
    // as a paint or a line lookup needs it.
    SendScintilla(SCI_STYLESETFORE, 0, ColorToQColor(styleColors_.front()));
}

std::vector<TRichEdit::StyledSpan> TRichEdit::pendingSpans() const
{
    int start = pendingRuns_.front().start;
    int end = start;
    for (const StyleRun& run : pendingRuns_) {
        start = std::min(start, run.start);
        end = std::max(end, run.start + run.length);
    }
    // Too many runs for long gaps between them: no need to look for any.
    if (static_cast<long long>(pendingRuns_.size()) * SpanSplittingGap >= end - start)
        return { { start, end, pendingRuns_.size(), pendingRuns_.front().style, 0 } };
    std::vector<StyleRun> byStart = pendingRuns_;
    std::sort(byStart.begin(), byStart.end(),
        [](const StyleRun& a, const StyleRun& b) { return a.start < b.start; });
    std::vector<StyledSpan> spans;
    for (const StyleRun& run : byStart) {
        if (spans.empty() || run.start - spans.back().end >= SpanSplittingGap) {
            spans.push_back({ run.start, run.start + run.length, 1, run.style, 0 });
        } else {
            spans.back().end = std::max(spans.back().end, run.start + run.length);
            ++spans.back().runs;
        }
    }
    return spans;
}

const TRichEdit::StyledSpan& TRichEdit::spanHolding(const std::vector<StyledSpan>& spans, int position)
{
    const auto after = std::upper_bound(
        spans.begin(), spans.end(), position, [](int p, const StyledSpan& span) { return p < span.start; });
    return *std::prev(after);
}

void TRichEdit::readStyles(int start, int end, unsigned char* styles) const
{
    if (start >= end)
        return;
    // Nothing has been coloured since the text was set: no need to ask the box.
    if (allStylesDefault_) {
        std::memset(styles, 0, end - start);
        return;
    }
    std::vector<char> styledText;
    for (int chunkStart = start; chunkStart < end; chunkStart += StylesReadAtOnce) {
        const int chunkEnd = std::min(end, chunkStart + StylesReadAtOnce);
        styledText.resize(2 * (chunkEnd - chunkStart) + 2);
        // Scintilla hands out styles only interleaved with their characters.
        SendScintilla(SCI_GETSTYLEDTEXT, long(chunkStart), long(chunkEnd), styledText.data());
        for (int i = 0; i < chunkEnd - chunkStart; ++i)
            styles[chunkStart - start + i] = static_cast<unsigned char>(styledText[2 * i + 1]);
    }
}

int TRichEdit::styleFor(TColor color)
{
    const auto found = std::find(styleColors_.begin(), styleColors_.end(), color);
    if (found != styleColors_.end())
        return static_cast<int>(found - styleColors_.begin());
    if (styleColors_.size() == FirstReservedStyle)
        styleColors_.resize(LastReservedStyle + 1, clWindowText);
    if (styleColors_.size() > STYLE_MAX)
        throw Exception("The text box cannot show more colours");
    const int style = static_cast<int>(styleColors_.size());
    styleColors_.push_back(color);
    SendScintilla(SCI_STYLESETFORE, style, ColorToQColor(color));
    return style;
}

TColor TRichEdit::colorOfStyle(int style) const
{
    return style >= 0 && std::size_t(style) < styleColors_.size() ? styleColors_[style] : clWindowText;
}

TColor TRichEdit::ColorAt(int position) const
{
    flushStyles();
    return colorOfStyle(send(SCI_GETSTYLEAT, position));
}

std::vector<TColor> TRichEdit::Colors() const
{
    flushStyles();
    std::vector<unsigned char> styles(TextLength());
    readStyles(0, static_cast<int>(styles.size()), styles.data());
    std::vector<TColor> colors(styles.size());
    std::transform(
        styles.begin(), styles.end(), colors.begin(), [this](unsigned char s) { return colorOfStyle(s); });
    return colors;
}

TColor TRichEdit::SelectionColor() const
{
    const Selection s = selection();
    if (s.anchor != s.caret)
        return ColorAt(std::min(s.anchor, s.caret));
    if (insertionStyle_ && insertionPosition_ == s.caret)
        return colorOfStyle(*insertionStyle_);
    const int length = TextLength();
    if (s.caret > 0)
        return ColorAt(s.caret - 1);
    return length > 0 ? ColorAt(0) : clWindowText;
}

void TRichEdit::SetSelectionColor(TColor color)
{
    const int style = styleFor(color);
    const Selection s = selection();
    if (s.anchor == s.caret) {
        insertionStyle_ = style;
        insertionPosition_ = s.caret;
        return;
    }
    pendingRuns_.push_back({ std::min(s.anchor, s.caret), std::abs(s.caret - s.anchor), style });
    if (updateDepth_ == 0)
        flush();
}

void TRichEdit::forgetInsertionColorUnlessAt(int caret)
{
    if (insertionStyle_ && caret != insertionPosition_)
        insertionStyle_.reset();
}

void TRichEdit::onModified(
    int position, int modificationType, const char*, int length, int, int, int, int, int, int)
{
    // Scintilla keeps the lines still to be wrapped as a range of line numbers and does
    // not move it when lines are inserted or deleted before it, so a line waiting then
    // would keep a stale number of wrapped parts. Nothing waits when the text changes.
    if (modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
        WrapThrough(send(SCI_GETLINECOUNT) - 1);
        if (modificationType & SC_MOD_BEFOREDELETE)
            emit TextAboutToBeRemoved(position, length);
        return;
    }
    textLength_.reset();
    if ((modificationType & SC_MOD_INSERTTEXT) && !replacingText_)
        styleInsertedText(position, length);
    if (modificationType & SC_MOD_INSERTTEXT)
        emit TextInserted(position, length);
    else if (modificationType & SC_MOD_DELETETEXT)
        emit TextRemoved(position, length);
}

void TRichEdit::onUpdateUi(int updated)
{
    if ((updated & SC_UPDATE_SELECTION) && !pendingSelection_)
        forgetInsertionColorUnlessAt(send(SCI_GETCURRENTPOS));
    if (updated & SC_UPDATE_SELECTION)
        emit SelectionChanged();
}

void TRichEdit::styleInsertedText(int position, int length)
{
    // Scintilla gives new text the first style; it takes the colour meant for it.
    int style = 0;
    if (insertionStyle_ && insertionPosition_ == position)
        style = *insertionStyle_;
    else if (position > 0)
        style = send(SCI_GETSTYLEAT, position - 1);
    else if (length < TextLength())
        style = send(SCI_GETSTYLEAT, length);
    insertionStyle_.reset();
    if (style == 0)
        return;
    allStylesDefault_ = false;
    send(SCI_STARTSTYLING, position);
    send(SCI_SETSTYLING, length, style);
}

// Every paste, from the keyboard, the menu, the middle button or a drop, hands its text
// over here just before it is inserted.
QByteArray TRichEdit::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    QByteArray text = QsciScintillaBase::fromMimeData(source, rectangular);
    if (text.size() >= LargePaste)
        TBusyCursor::UntilIdle();
    return text;
}

// Scintilla reports caret moves only when it next repaints; a move there and back
// in between must still forget the colour meant for the old place.
void TRichEdit::keyPressEvent(QKeyEvent* event)
{
    QsciScintillaBase::keyPressEvent(event);
    forgetInsertionColorUnlessAt(send(SCI_GETCURRENTPOS));
}

void TRichEdit::mousePressEvent(QMouseEvent* event)
{
    QsciScintillaBase::mousePressEvent(event);
    forgetInsertionColorUnlessAt(send(SCI_GETCURRENTPOS));
}

void TRichEdit::focusInEvent(QFocusEvent* event)
{
    send(SCI_HIDESELECTION, 0);
    QsciScintillaBase::focusInEvent(event);
}

void TRichEdit::focusOutEvent(QFocusEvent* event)
{
    send(SCI_HIDESELECTION, 1);
    QsciScintillaBase::focusOutEvent(event);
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
