#pragma once

#include "accessible/RichEditChangeReports.h"
#include "accessible/RichEditGeometry.h"

#include <QAccessibleWidget>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class TRichEdit;
class TRichEditOffsets;

// A rich text box as screen readers and magnifiers see it: an editable text with no
// children, read and edited in UTF-16 offsets, whose characters report where they are
// drawn and whose colours read as text attributes. It reports edits, caret and
// selection moves and colour changes while an assistive technology listens.
//
// It stands in for QScintilla's own accessible text (QScintilla 2.13), which crashes on
// the position after the last character, counts offsets from the start of the text on
// every key and reports every character at the first one's place.
class TRichEditAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit TRichEditAccessible(TRichEdit* box);
    ~TRichEditAccessible() override;

    using QAccessibleWidget::text;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
        int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
        int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
        int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    // Byte positions of the box, or UTF-16 offsets, as the name of the variable says.
    using Range = TRichEditGeometry::Range;

    TRichEdit* box() const;
    TRichEditOffsets& offsets() const;
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    std::optional<int> validOffset(int offset) const;
    Range offsetsOf(Range positions) const;
    QString reply(Range offsets, int* startOffset, int* endOffset) const;
    Range itemAt(int offset, QAccessible::TextBoundaryType boundaryType) const;
    Range wordAt(int offset) const;
    Range textUnitAt(int offset, QAccessible::TextBoundaryType boundaryType) const;
    Range colorRunAt(int position) const;
    QString attributesOf(int position) const;
    void select(int startOffset, int endOffset);

    // Qt asks through const functions; answering where text is drawn may have the box
    // finish wrapping.
    mutable TRichEditGeometry geometry_;
    TRichEditChangeReports reports_;
};
