/*
 * Turns a rich text box's edit, selection and colour signals into Qt accessibility events, and
 * passes the edits on to the offset converter once there is one. A removal takes two signals: the
 * first saves the offset and the text, the second sends them. The last reported caret and
 * selection are kept, so that a repeated state is not announced twice.
 */
#include "accessible/RichEditChangeReports.h"

#include "accessible/RichEditOffsets.h"
#include "richedit/RichEdit.h"

#include <utility>

TRichEditChangeReports::TRichEditChangeReports(TRichEdit* box, const QAccessibleTextInterface& text)
    : box_(box)
    , text_(text)
{
    QObject::connect(box, &TRichEdit::TextInserted, &connections_,
        [this](int position, int length) { onTextInserted(position, length); });
    QObject::connect(box, &TRichEdit::TextAboutToBeRemoved, &connections_,
        [this](int position, int length) { onTextAboutToBeRemoved(position, length); });
    QObject::connect(box, &TRichEdit::TextRemoved, &connections_,
        [this](int position, int length) { onTextRemoved(position, length); });
    QObject::connect(box, &TRichEdit::SelectionChanged, &connections_, [this] { onSelectionChanged(); });
    QObject::connect(box, &TRichEdit::ColorsChanged, &connections_, [this] { onColorsChanged(); });
}

TRichEditChangeReports::~TRichEditChangeReports() = default;

TRichEditOffsets& TRichEditChangeReports::Offsets() const
{
    box_->PutCompositionAside();
    // Only a box someone reads pays for the line index.
    if (!offsets_)
        offsets_ = std::make_unique<TRichEditOffsets>(box_);
    return *offsets_;
}

void TRichEditChangeReports::onTextInserted(int position, int length)
{
    // Comes before OffsetOf() below, which might otherwise count from checkpoints made before the
    // insertion, and runs even while nobody listens, since a listener may come later.
    if (offsets_)
        offsets_->TextInserted(position, length);
    if (!QAccessible::isActive())
        return;
    QAccessibleTextInsertEvent event(
        box_, Offsets().OffsetOf(position), box_->TextRange(position, position + length));
    QAccessible::updateAccessibility(&event);
    reportSelection();
}

void TRichEditChangeReports::onTextAboutToBeRemoved(int position, int length)
{
    // Clears what an earlier signal left, so that onTextRemoved() cannot report it for this
    // removal.
    pendingRemoval_.reset();
    if (QAccessible::isActive())
        pendingRemoval_
            = Removal { Offsets().OffsetOf(position), box_->TextRange(position, position + length) };
}

void TRichEditChangeReports::onTextRemoved(int position, int length)
{
    if (offsets_)
        offsets_->TextRemoved(position, length);
    // Emptied as it is read, so a saved removal is reported at most once.
    const std::optional<Removal> removal = std::exchange(pendingRemoval_, std::nullopt);
    if (!removal || !QAccessible::isActive())
        return;
    QAccessibleTextRemoveEvent event(box_, removal->offset, removal->text);
    QAccessible::updateAccessibility(&event);
    // Scintilla moves a caret or selection that stood after the removed text without
    // reporting it as moved (QScintilla 2.13).
    reportSelection();
}

void TRichEditChangeReports::onSelectionChanged()
{
    if (QAccessible::isActive())
        reportSelection();
}

void TRichEditChangeReports::reportSelection()
{
    Span selected {};
    text_.selection(0, &selected.start, &selected.end);
    const int caret = text_.cursorPosition();
    const bool selectionMoved = !reportedSelection_ || reportedSelection_->start != selected.start
        || reportedSelection_->end != selected.end;
    // An empty selection that moves is only a caret move. Going from 3-7 to 5-5 still sends a
    // selection event, to report the loss; going from 5-5 to 6-6 does not.
    const bool anySelection = selected.start != selected.end
        || (reportedSelection_ && reportedSelection_->start != reportedSelection_->end);
    reportedSelection_ = selected;
    if (selectionMoved && anySelection) {
        QAccessibleTextSelectionEvent event(box_, selected.start, selected.end);
        // Without this the event takes the selection's end as the caret, but a selection made
        // backwards has it at the start.
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    }
    // An empty optional differs from every number, so the first call reports the caret.
    if (reportedCaret_ != caret) {
        reportedCaret_ = caret;
        QAccessibleTextCursorEvent event(box_, caret);
        QAccessible::updateAccessibility(&event);
    }
}

void TRichEditChangeReports::onColorsChanged()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(box_, QAccessible::TextAttributeChanged);
    QAccessible::updateAccessibility(&event);
}
