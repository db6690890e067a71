#include "richedit/RichEditComposition.h"

#include "richedit/BoxStyles.h"
#include "richedit/ChangeTracker.h"
#include "richedit/InsertionColorRule.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <Qsci/qsciscintillabase.h>
#include <utility>

using Sci = QsciScintillaBase;

namespace {

// Scintilla's indicators for composing text, chosen from the input method's formats
// as QScintilla chooses them.
constexpr int InputIndicator = Sci::INDIC_IME;
constexpr int TargetIndicator = Sci::INDIC_IME + 1;
constexpr int ConvertedIndicator = Sci::INDIC_IME + 2;

int indicatorFor(const QTextCharFormat& format)
{
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        return TargetIndicator;
    switch (format.underlineStyle()) {
    case QTextCharFormat::NoUnderline:
        return TargetIndicator;
    case QTextCharFormat::SingleUnderline:
    case QTextCharFormat::DashUnderline:
        return InputIndicator;
    default:
        return ConvertedIndicator;
    }
}

int utf8Length(const QString& text)
{
    return int(text.toUtf8().size());
}

} // namespace

RichEditComposition::RichEditComposition(QsciScintillaBase* box, ChangeTracker& changes, BoxStyles& styles,
    const InsertionColorRule& insertionColor, std::function<void(const QString&)> type)
    : box_(box)
    , changes_(changes)
    , styles_(styles)
    , insertionColor_(insertionColor)
    , type_(std::move(type))
{
}

void RichEditComposition::Handle(const QInputMethodEvent& event)
{
    if (isEcho(event))
        return;
    const bool wasActive = Active();
    hide();
    bool standIn = !wasActive || standsInAgain();
    if (!event.commitString().isEmpty() || event.replacementLength() > 0) {
        preedit_.clear();
        commit(event.commitString(), event.replacementStart(), event.replacementLength());
        standIn = true;
    }
    takePreedit(event);
    if (Active())
        show(standIn);
}

void RichEditComposition::takePreedit(const QInputMethodEvent& event)
{
    preedit_ = event.preeditString();
    preeditBytes_ = preedit_.toUtf8();
    cursorBytes_ = int(preeditBytes_.size());
    underlines_.clear();
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            cursorBytes_ = utf8Length(preedit_.left(attribute.start));
        else if (attribute.type == QInputMethodEvent::TextFormat) {
            const int start = utf8Length(preedit_.left(attribute.start));
            const int length = utf8Length(preedit_.mid(attribute.start, attribute.length));
            underlines_.push_back(
                { start, length, indicatorFor(attribute.value.value<QTextFormat>().toCharFormat()) });
        }
    }
}

std::optional<TextSelection> RichEditComposition::TextSelectionWhileShown() const
{
    if (!shown_)
        return std::nullopt;
    return textSelection_;
}

bool RichEditComposition::PutAside()
{
    const bool wasShown = shown_;
    hide();
    return wasShown;
}

void RichEditComposition::putAsideUntilIdle()
{
    hide();
    if (std::exchange(restorePosted_, true))
        return;
    QMetaObject::invokeMethod(
        box_,
        [this] {
            restorePosted_ = false;
            Restore();
        },
        Qt::QueuedConnection);
}

void RichEditComposition::Restore()
{
    if (Active() && !shown_)
        show(standsInAgain());
}

void RichEditComposition::CommitWhereItStands()
{
    if (!Active())
        return;
    // Most input methods commit here; fcitx's commits what it means to on a reset.
    const QString composed = preedit_;
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    inputMethod->commit();
    if (Active())
        inputMethod->reset();
    CommitAsShown();
    echo_ = composed;
}

// IBus's Qt plugin commits its own copy of the composing text and resets the engine, and
// ibus-chewing commits its buffer when reset: the same text a second time, a moment later,
// wherever the click put the caret. The next commit of exactly that text, with nothing
// composed in between, is that echo.
bool RichEditComposition::isEcho(const QInputMethodEvent& event)
{
    if (event.commitString().isEmpty() && event.preeditString().isEmpty() && event.replacementLength() == 0)
        return false;
    const std::optional<QString> echo = std::exchange(echo_, std::nullopt);
    return echo && !Active() && event.preeditString().isEmpty() && event.replacementLength() == 0
        && event.commitString() == *echo;
}

void RichEditComposition::CommitAsShown()
{
    if (!Active())
        return;
    hide();
    const QString text = std::exchange(preedit_, QString());
    commit(text, 0, 0);
}

// The composing text goes in at the caret, or in place of the selection when it stands
// in for it; the text's own selection is kept aside to be given back.
void RichEditComposition::show(bool standInForSelection)
{
    const TextSelection selection = boxSelection();
    textSelection_ = selection;
    replaced_.reset();
    at_ = selection.caret;
    const int length = int(preeditBytes_.size());
    outsideHistory([&] {
        if (standInForSelection && !selection.Empty()) {
            at_ = selection.Start();
            const int replacedLength = selection.End() - at_;
            const auto* bytes = reinterpret_cast<const char*>(
                box_->SendScintilla(Sci::SCI_GETRANGEPOINTER, at_, long(replacedLength)));
            replaced_
                = Replaced { QByteArray(bytes, replacedLength), styles_.ReadRuns(at_, selection.End()) };
            box_->SendScintilla(Sci::SCI_DELETERANGE, at_, long(replacedLength));
        }
        replaceRange(at_, 0, preeditBytes_);
        // Shown in the colour its commit will take.
        styles_.Write(at_, length,
            static_cast<unsigned char>(
                insertionColor_.StyleForInsertion(at_, length, changes_.TextLength() + length)));
        for (const Underline& underline : underlines_) {
            box_->SendScintilla(Sci::SCI_SETINDICATORCURRENT, underline.indicator);
            box_->SendScintilla(Sci::SCI_INDICATORFILLRANGE, at_ + underline.start, long(underline.length));
        }
    });
    shown_ = true;
    if (replaced_ || selection.Empty())
        setBoxSelection({ at_ + cursorBytes_, at_ + cursorBytes_ });
    else if (selection.anchor < selection.caret)
        setBoxSelection({ selection.anchor, at_ });
    else
        setBoxSelection({ selection.anchor + length, at_ + length });
    box_->SendScintilla(Sci::SCI_SCROLLCARET);
}

void RichEditComposition::hide()
{
    if (!shown_)
        return;
    outsideHistory([&] {
        replaceRange(at_, int(preeditBytes_.size()), replaced_ ? replaced_->text : QByteArray());
        if (replaced_)
            styles_.Write(at_, replaced_->styles);
    });
    shown_ = false;
    setBoxSelection(textSelection_);
}

bool RichEditComposition::standsInAgain() const
{
    const TextSelection now = boxSelection();
    return replaced_ && now.anchor == textSelection_.anchor && now.caret == textSelection_.caret;
}

// A commit is typed as one undo step, with the selection it replaces.
void RichEditComposition::commit(const QString& text, int replacementStart, int replacementLength)
{
    box_->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    if (replacementStart != 0 || replacementLength > 0) {
        const long caret = box_->SendScintilla(Sci::SCI_GETCURRENTPOS);
        const int start
            = int(box_->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, caret, long(replacementStart)));
        const int end
            = int(box_->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, start, long(replacementLength)));
        setBoxSelection({ start, end });
        if (text.isEmpty())
            box_->SendScintilla(Sci::SCI_REPLACESEL, "");
    }
    if (!text.isEmpty())
        type_(text);
    box_->SendScintilla(Sci::SCI_ENDUNDOACTION);
}

void RichEditComposition::replaceRange(int start, int length, const QByteArray& bytes)
{
    box_->SendScintilla(Sci::SCI_SETTARGETRANGE, start, long(start + length));
    box_->SendScintilla(Sci::SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
}

// What the composing text does to the document is no edit of the user's: Scintilla
// records no undo step for it and the box reports no change.
template <typename Change> void RichEditComposition::outsideHistory(Change change)
{
    changes_.Complete();
    const bool collecting = box_->SendScintilla(Sci::SCI_GETUNDOCOLLECTION) != 0;
    changes_.SetComposing(true);
    box_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0L);
    change();
    box_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, long(collecting));
    changes_.SetComposing(false);
}

TextSelection RichEditComposition::boxSelection() const
{
    return { int(box_->SendScintilla(Sci::SCI_GETANCHOR)), int(box_->SendScintilla(Sci::SCI_GETCURRENTPOS)) };
}

void RichEditComposition::setBoxSelection(TextSelection selection)
{
    // Sets both ends at once, without scrolling and without offering the selection to
    // other programs (X11's primary selection): the composing text's moves are not the
    // user's selecting.
    box_->SendScintilla(Sci::SCI_SETSELECTION, selection.caret, long(selection.anchor));
}
