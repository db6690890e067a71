#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QAccessibleTextInterface;
class TRichEdit;
class TRichEditOffsets;

// Keeps a rich text box's UTF-16 offsets in step with its edits and, while an assistive
// technology listens, reports the edits, the caret's and the selection's moves and the
// colour changes to it, in those offsets.
class TRichEditChangeReports
{
public:
    // text answers where the selection and the caret are, in offsets.
    TRichEditChangeReports(TRichEdit* box, const QAccessibleTextInterface& text);
    ~TRichEditChangeReports();
    TRichEditChangeReports(const TRichEditChangeReports&) = delete;
    TRichEditChangeReports& operator=(const TRichEditChangeReports&) = delete;

    // The offsets; the line index behind them is made the first time they are asked for.
    TRichEditOffsets& Offsets() const;

private:
    struct Removal
    {
        int offset;
        QString text;
    };
    struct Span
    {
        int start;
        int end;
    };

    void onTextInserted(int position, int length);
    void onTextAboutToBeRemoved(int position, int length);
    void onTextRemoved(int position, int length);
    void onSelectionChanged();
    void reportSelection();
    void onColorsChanged();

    TRichEdit* box_;
    const QAccessibleTextInterface& text_;
    mutable std::unique_ptr<TRichEditOffsets> offsets_;
    std::optional<Removal> pendingRemoval_;
    std::optional<int> reportedCaret_;
    std::optional<Span> reportedSelection_;
    // Owns the connections to the box's signals; they end with this object.
    QObject connections_;
};
