#pragma once

#include <QMenu>

class TRichEdit;

// The box's context menu, as Qt's own text boxes have it: Undo, Redo, Cut, Copy, Paste,
// Delete and Select All, in Qt's words and with the system's shortcuts beside them,
// each enabled when it would act. Every item goes through the box, as its key would.
class RichEditContextMenu : public QMenu
{
    Q_OBJECT

public:
    explicit RichEditContextMenu(TRichEdit* box);

private:
    QAction* addItem(const char* name, const char* text, QKeySequence::StandardKey shortcut, bool enabled,
        void (TRichEdit::*act)());

    TRichEdit* box_;
};
